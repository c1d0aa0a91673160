#include "shell/sandbox_probe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

extern char** environ;

namespace larkpost::shell {

namespace {

constexpr std::size_t kErrorsKept = 4096;

std::string read_errors(int fd) {
  std::string text;
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return text;
    }
    // Read to the end all the same, so the child never blocks on a full pipe.
    text.append(buffer, std::min(static_cast<std::size_t>(n), kErrorsKept - text.size()));
  }
}

void reap(pid_t child, int* status) {
  while (waitpid(child, status, 0) < 0 && errno == EINTR) {
  }
}

// In the child, which shares the parent's memory until exec: system calls only.
[[noreturn]] void exec_probe(const char* path, char** argv, int errors, pid_t parent) {
  // A parent-death signal rather than clean-up code, because a later instance ends with _Exit.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
    _exit(127);
  }
  const int null_in = open("/dev/null", O_RDONLY);
  const int null_out = open("/dev/null", O_WRONLY);
  if (null_in < 0 || null_out < 0 || dup2(null_in, STDIN_FILENO) < 0 ||
      dup2(null_out, STDOUT_FILENO) < 0 || dup2(errors, STDERR_FILENO) < 0) {
    _exit(127);
  }
  execve(path, argv, environ);
  _exit(127);
}

}  // namespace

std::vector<std::string> namespace_test_arguments(const std::string& true_program) {
  return {"--unshare-pid", "--unshare-ipc", "--unshare-uts", "--unshare-net", "--ro-bind", "/", "/",
          "--proc",        "/proc",         "--dev",         "/dev",          true_program};
}

SandboxProbe::SandboxProbe(pid_t child, int errors) : child_(child), errors_(errors) {}

SandboxProbe::SandboxProbe(SandboxProbe&& other) noexcept
    : child_(other.child_), errors_(other.errors_) {
  other.child_ = -1;
  other.errors_ = -1;
}

SandboxProbe& SandboxProbe::operator=(SandboxProbe&& other) noexcept {
  std::swap(child_, other.child_);
  std::swap(errors_, other.errors_);
  return *this;
}

SandboxProbe::~SandboxProbe() {
  if (errors_ >= 0) {
    close(errors_);
  }
  if (child_ > 0) {
    kill(child_, SIGKILL);
    reap(child_, nullptr);
  }
}

std::optional<SandboxProbe> SandboxProbe::start(const std::string& bwrap,
                                                const std::vector<std::string>& arguments) {
  if (access(bwrap.c_str(), X_OK) != 0) {
    return std::nullopt;
  }
  std::vector<std::string> words{bwrap};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  const pid_t parent = getpid();
  // vfork: start-up is running, and copying this process's page tables costs milliseconds.
  const pid_t child = vfork();
  if (child == 0) {
    exec_probe(bwrap.c_str(), argv.data(), errors[1], parent);
  }
  close(errors[1]);
  if (child < 0) {
    close(errors[0]);
    return std::nullopt;
  }
  return SandboxProbe(child, errors[0]);
}

ProbeOutcome SandboxProbe::finish() {
  ProbeOutcome outcome;
  outcome.errors = read_errors(errors_);
  close(errors_);
  errors_ = -1;
  // A run that cannot be waited for counts as one that failed to start.
  int status = W_EXITCODE(127, 0);
  reap(child_, &status);
  child_ = -1;
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return outcome;
}

}  // namespace larkpost::shell
