#include "services/os/lsb_release.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "services/os/utf8.h"
#include "services/shell/program_lookup.h"

extern char** environ;

namespace larkpost::services::os {

namespace {

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

std::string read_all(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<std::string> run_lsb_release(std::string_view path_env) {
  std::optional<std::string> path = shell::find_program("lsb_release", path_env);
  if (!path) {
    return std::nullopt;
  }
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char program[] = "lsb_release";
  char all[] = "-a";
  char* argv[] = {program, all, nullptr};
  pid_t child = 0;
  int spawn_error = posix_spawn(&child, path->c_str(), actions.get(), nullptr, argv, environ);
  close(output[1]);
  if (spawn_error != 0) {
    close(output[0]);
    return std::nullopt;
  }
  std::string bytes = read_all(output[0]);
  close(output[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return decode_utf8_lossy(bytes);
}

}  // namespace larkpost::services::os
