#include "core/support/detached_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/support/os_error.h"
#include "core/support/program_lookup.h"

namespace larkpost::services::shell {

namespace {

// Everything below runs between fork and exec in a possibly multi-threaded process, so it may only
// call async-signal-safe functions: no allocation, no locks.

void report_errno(int report_fd, int error_number) {
  const char* bytes = reinterpret_cast<const char*>(&error_number);
  std::size_t written = 0;
  while (written < sizeof error_number) {
    ssize_t n = write(report_fd, bytes + written, sizeof error_number - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    written += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void fail(int report_fd, int error_number) {
  report_errno(report_fd, error_number);
  _exit(127);
}

[[noreturn]] void exec_in_new_session(const char* path, char* const argv[], int report_fd) {
  setsid();
  // The report pipe must survive the redirection of the standard streams below.
  if (report_fd <= STDERR_FILENO) {
    report_fd = fcntl(report_fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (report_fd < 0) {
      _exit(127);
    }
  }
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd < 0) {
    fail(report_fd, errno);
  }
  for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (dup2(null_fd, stream) < 0) {
      fail(report_fd, errno);
    }
  }
  if (null_fd > STDERR_FILENO) {
    close(null_fd);
  }
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigprocmask(SIG_SETMASK, &no_signals, nullptr);
  execv(path, argv);
  fail(report_fd, errno);
}

[[noreturn]] void run_intermediate(const char* path, char* const argv[], int report_fd) {
  // _Fork, unlike fork, runs no at-fork handlers, so it is async-signal-safe.
  pid_t grandchild = _Fork();
  if (grandchild == 0) {
    exec_in_new_session(path, argv, report_fd);
  }
  if (grandchild < 0) {
    report_errno(report_fd, errno);
  }
  _exit(0);
}

// Reads the errno that a failed start writes; end of file means the program image replaced the
// grandchild, which closed the close-on-exec pipe.
int read_start_error(int report_fd) {
  int error_number = 0;
  char* bytes = reinterpret_cast<char*>(&error_number);
  std::size_t received = 0;
  while (received < sizeof error_number) {
    ssize_t n = read(report_fd, bytes + received, sizeof error_number - received);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    received += static_cast<std::size_t>(n);
  }
  return received == sizeof error_number ? error_number : 0;
}

}  // namespace

std::expected<void, std::string> start_detached(std::string_view program,
                                                std::span<const std::string> args,
                                                std::string_view path_env) {
  // An argument vector cannot carry a NUL byte; cutting the argument there would hand the program
  // a different target from the one that was checked.
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos) {
      return std::unexpected(support::os_error_text(EINVAL));
    }
  }
  std::optional<std::string> path = support::find_program(program, path_env);
  if (!path) {
    return std::unexpected(support::os_error_text(ENOENT));
  }
  std::string program_name(program);
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(program_name.data());
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  pid_t intermediate = fork();
  if (intermediate == 0) {
    close(report[0]);
    run_intermediate(path->c_str(), argv.data(), report[1]);
  }
  int fork_error = errno;
  close(report[1]);
  if (intermediate < 0) {
    close(report[0]);
    return std::unexpected(support::os_error_text(fork_error));
  }
  while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }
  int start_error = read_start_error(report[0]);
  close(report[0]);
  if (start_error != 0) {
    return std::unexpected(support::os_error_text(start_error));
  }
  return {};
}

}  // namespace larkpost::services::shell
