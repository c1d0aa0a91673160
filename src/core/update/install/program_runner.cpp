/*
 * Starts programs with posix_spawn() and waits for them, with a pipe to this process where input
 * or output must pass through. A SpawnSetup gathers the child's redirections and then spawns;
 * after that the parent closes the pipe end the child uses, moves the data, closes its own end and
 * then waits. That order keeps the two sides from waiting on each other.
 */
#include "core/update/install/program_runner.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "core/support/os_error.h"
#include "core/support/program_lookup.h"

extern char** environ;

namespace larkpost::update::install {
namespace {

// Owns one descriptor, with -1 for none. Moving leaves -1 behind, so a descriptor is closed once.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) {
      close(fd_);
    }
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

std::expected<Pipe, std::string> make_pipe() {
  int fds[2];
  // Close-on-exec keeps both original ends out of the spawned program, which gets just the copy
  // made by connect(), as dup2() does not carry the flag over. A child that inherited the write
  // end of its own standard input would never see end of file there.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    // The child starts with default SIGPIPE handling and no blocked signals, whatever this
    // process has set up for itself.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &empty);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }

  void connect(int parent_fd, int child_fd) {
    posix_spawn_file_actions_adddup2(&actions_, parent_fd, child_fd);
  }
  void discard(int child_fd) {
    posix_spawn_file_actions_addopen(&actions_, child_fd, "/dev/null", O_WRONLY, 0);
  }

  // Looks the program up itself and gives posix_spawn() the file found, so the search goes by
  // `path_value`. A name that is not found yields the ENOENT text without a child being started.
  std::expected<pid_t, std::string> spawn(std::string_view name, const ProgramArguments& arguments,
                                          const std::optional<std::string>& path_value) {
    const std::optional<std::string> file =
        support::find_in_path_entries(name, support::search_path(path_value));
    if (!file) {
      return std::unexpected(support::os_error_text(ENOENT));
    }
    std::string program_name(name);
    std::vector<char*> argv{program_name.data()};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int result =
        posix_spawn(&pid, file->c_str(), &actions_, &attributes_, argv.data(), environ);
    // The error number is the return value here, not errno.
    if (result != 0) {
      return std::unexpected(support::os_error_text(result));
    }
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

std::expected<ExitStatus, std::string> wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      return std::unexpected(support::os_error_text(errno));
    }
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  return std::nullopt;
}

// Writes all of `bytes` and returns 0 or the errno of the failed write. SIGPIPE is held back on
// this thread while writing so that a child that exits early turns into EPIPE instead of ending the
// process.
int write_all_without_sigpipe(int fd, std::string_view bytes) {
  sigset_t sigpipe;
  sigemptyset(&sigpipe);
  sigaddset(&sigpipe, SIGPIPE);
  sigset_t pending_before;
  // Remembers whether a SIGPIPE was already pending, so that the cleanup below takes away just the
  // one raised by this write.
  sigpending(&pending_before);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &sigpipe, &previous);

  int error = 0;
  while (!bytes.empty() && error == 0) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno != EINTR) {
      error = errno;
    }
  }

  // The blocked SIGPIPE must be consumed before the old mask returns, or it could be delivered at
  // that point. The zero timeout makes sigtimedwait() return at once if none is pending, and a
  // signal that was pending beforehand is left alone.
  if (error == EPIPE && !sigismember(&pending_before, SIGPIPE)) {
    const timespec no_wait{};
    while (sigtimedwait(&sigpipe, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

}  // namespace

std::expected<ExitStatus, std::string> run_inherited(std::string_view name,
                                                     const ProgramArguments& arguments,
                                                     const std::optional<std::string>& path_value) {
  SpawnSetup setup;
  const auto pid = setup.spawn(name, arguments, path_value);
  if (!pid) {
    return std::unexpected(pid.error());
  }
  return wait_for(*pid);
}

std::expected<CapturedRun, std::string> run_capturing_output(
    std::string_view name, const ProgramArguments& arguments,
    const std::optional<std::string>& path_value) {
  auto output = make_pipe();
  if (!output) {
    return std::unexpected(output.error());
  }
  SpawnSetup setup;
  setup.connect(output->write_end.get(), STDOUT_FILENO);
  const auto pid = setup.spawn(name, arguments, path_value);
  if (!pid) {
    return std::unexpected(pid.error());
  }
  // read() reports end of file only when no write end is open, so the parent's copy must go before
  // the loop.
  output->write_end.reset();

  CapturedRun run;
  std::array<char, 4096> chunk;
  int read_error = 0;
  while (true) {
    const ssize_t count = read(output->read_end.get(), chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      read_error = errno;
    }
    if (count <= 0) {
      break;
    }
    run.standard_output.append({chunk.data(), static_cast<std::size_t>(count)});
  }
  // The stack copy of the output is wiped too, as SecretBuffer looks after its own memory alone.
  explicit_bzero(chunk.data(), chunk.size());
  // Closed before waiting, so that after a read error a child that is still writing gets a failed
  // write instead of blocking on a full pipe.
  output->read_end.reset();

  // The child is waited for even when reading failed; if both fail, the wait error is the one
  // returned.
  auto status = wait_for(*pid);
  if (!status) {
    return std::unexpected(status.error());
  }
  if (read_error != 0) {
    return std::unexpected(support::os_error_text(read_error));
  }
  run.status = *status;
  return run;
}

std::expected<ExitStatus, std::string> run_with_input(std::string_view name,
                                                      const ProgramArguments& arguments,
                                                      const std::optional<std::string>& path_value,
                                                      std::string_view input) {
  auto stdin_pipe = make_pipe();
  if (!stdin_pipe) {
    return std::unexpected(stdin_pipe.error());
  }
  SpawnSetup setup;
  setup.connect(stdin_pipe->read_end.get(), STDIN_FILENO);
  setup.discard(STDOUT_FILENO);
  setup.discard(STDERR_FILENO);
  const auto pid = setup.spawn(name, arguments, path_value);
  if (!pid) {
    return std::unexpected(pid.error());
  }
  // With the parent's read end gone, a child that exits leaves the pipe without readers, and the
  // write fails with EPIPE instead of blocking.
  stdin_pipe->read_end.reset();

  const int write_error = write_all_without_sigpipe(stdin_pipe->write_end.get(), input);
  // Gives the child end of file. Waiting first would hang with a program that reads its input to
  // the end.
  stdin_pipe->write_end.reset();
  auto status = wait_for(*pid);
  if (write_error != 0) {
    return std::unexpected(support::os_error_text(write_error));
  }
  return status;
}

}  // namespace larkpost::update::install
