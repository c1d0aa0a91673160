#include "services/os/lsb_release.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "services/os/utf8.h"
#include "services/shell/program_lookup.h"

extern char** environ;

namespace larkpost::services::os {

namespace {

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

void reap(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// In the child, which shares the parent's memory until exec: system calls only.
[[noreturn]] void exec_lsb_release(const char* path, int output, pid_t parent) {
  // A parent-death signal rather than clean-up code, because a later instance ends with _Exit.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
    _exit(127);
  }
  const int null_in = open("/dev/null", O_RDONLY);
  const int null_err = open("/dev/null", O_WRONLY);
  if (null_in < 0 || null_err < 0 || dup2(null_in, STDIN_FILENO) < 0 ||
      dup2(output, STDOUT_FILENO) < 0 || dup2(null_err, STDERR_FILENO) < 0) {
    _exit(127);
  }
  char program[] = "lsb_release";
  char all[] = "-a";
  char* argv[] = {program, all, nullptr};
  execve(path, argv, environ);
  _exit(127);
}

}  // namespace

LsbReleaseRun::LsbReleaseRun(pid_t child, int output) : child_(child), output_(output) {}

LsbReleaseRun::LsbReleaseRun(LsbReleaseRun&& other) noexcept
    : child_(other.child_), output_(other.output_) {
  other.child_ = -1;
  other.output_ = -1;
}

LsbReleaseRun::~LsbReleaseRun() {
  if (output_ >= 0) {
    close(output_);
  }
  if (child_ > 0) {
    kill(child_, SIGKILL);
    reap(child_);
  }
}

std::optional<LsbReleaseRun> LsbReleaseRun::start(std::string_view path_env) {
  std::optional<std::string> path = shell::find_program("lsb_release", path_env);
  if (!path) {
    return std::nullopt;
  }
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  const pid_t parent = getpid();
  // vfork: start-up is waiting, and copying this process's page tables costs milliseconds.
  const pid_t child = vfork();
  if (child == 0) {
    exec_lsb_release(path->c_str(), output[1], parent);
  }
  close(output[1]);
  if (child < 0) {
    close(output[0]);
    return std::nullopt;
  }
  return LsbReleaseRun(child, output[0]);
}

std::string LsbReleaseRun::finish() {
  std::string bytes = read_all(output_);
  close(output_);
  output_ = -1;
  reap(child_);
  child_ = -1;
  return decode_utf8_lossy(bytes);
}

}  // namespace larkpost::services::os
