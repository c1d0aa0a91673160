/*
 * Runs a helper program with one output stream connected to a pipe. HelperRun::start makes the
 * pipe and the child, and finish drains the pipe and then reaps the child. The object owns both
 * the descriptor and the process; -1 in either field means there is nothing left to release, which
 * is how moves, finish and the destructor avoid releasing twice.
 */
#include "core/support/helper_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

extern char** environ;

namespace larkpost::support {

namespace {

std::string read_to_end(int fd, std::size_t kept_bytes) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return text;
    }
    // Once the limit is reached the minimum is 0, so reading goes on but nothing more is stored.
    // The subtraction cannot wrap because text never grows past kept_bytes.
    text.append(buffer, std::min(static_cast<std::size_t>(n), kept_bytes - text.size()));
  }
}

void reap(pid_t child, int* status) {
  while (waitpid(child, status, 0) < 0 && errno == EINTR) {
  }
}

// In the child, which shares the parent's memory until exec: system calls only.
[[noreturn]] void exec_helper(const char* path, char** argv, int output, KeptStream kept,
                              pid_t parent) {
  // A parent-death signal rather than clean-up code, because a later instance ends with _Exit.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
    _exit(127);
  }
  const int null_in = open("/dev/null", O_RDONLY);
  const int null_out = open("/dev/null", O_WRONLY);
  const bool kept_out = kept == KeptStream::standard_output;
  // The pipe's own descriptors are close-on-exec, but a copy made by dup2 is not, so the kept
  // stream stays open in the helper.
  if (null_in < 0 || null_out < 0 || dup2(null_in, STDIN_FILENO) < 0 ||
      dup2(kept_out ? output : null_out, STDOUT_FILENO) < 0 ||
      dup2(kept_out ? null_out : output, STDERR_FILENO) < 0) {
    _exit(127);
  }
  execve(path, argv, environ);
  _exit(127);
}

}  // namespace

HelperRun::HelperRun(pid_t child, int output, std::size_t kept_bytes)
    : child_(child), output_(output), kept_bytes_(kept_bytes) {}

HelperRun::HelperRun(HelperRun&& other) noexcept
    : child_(other.child_), output_(other.output_), kept_bytes_(other.kept_bytes_) {
  other.child_ = -1;
  other.output_ = -1;
}

HelperRun& HelperRun::operator=(HelperRun&& other) noexcept {
  std::swap(child_, other.child_);
  std::swap(output_, other.output_);
  std::swap(kept_bytes_, other.kept_bytes_);
  return *this;
}

HelperRun::~HelperRun() {
  if (output_ >= 0) {
    close(output_);
  }
  // The guard matters: kill with -1 would signal every process this one may signal.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    reap(child_, nullptr);
  }
}

std::optional<HelperRun> HelperRun::start(const std::string& path,
                                          const std::vector<std::string>& argv, KeptStream kept,
                                          std::size_t kept_bytes) {
  // execve wants writable char pointers, hence the copy. The pointers stay valid because words is
  // not changed after they are taken.
  std::vector<std::string> words = argv;
  std::vector<char*> pointers;
  for (std::string& word : words) {
    pointers.push_back(word.data());
  }
  pointers.push_back(nullptr);

  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  // Taken before vfork so that the child can tell, by comparing getppid, whether its parent died
  // before the death signal was set.
  const pid_t parent = getpid();
  // vfork: start-up is running, and copying this process's page tables costs milliseconds.
  const pid_t child = vfork();
  if (child == 0) {
    exec_helper(path.c_str(), pointers.data(), output[1], kept, parent);
  }
  // While this process held a write end, reading in finish would never reach end of file.
  close(output[1]);
  if (child < 0) {
    close(output[0]);
    return std::nullopt;
  }
  return HelperRun(child, output[0], kept_bytes);
}

HelperOutcome HelperRun::finish() {
  HelperOutcome outcome;
  // Reading comes before waiting: a helper blocked on a full pipe would never exit.
  outcome.output = read_to_end(output_, kept_bytes_);
  close(output_);
  output_ = -1;
  // A run that cannot be waited for counts as one that failed to start.
  int status = W_EXITCODE(127, 0);
  reap(child_, &status);
  // The pid may be reused once reaped, so the destructor must not kill it.
  child_ = -1;
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return outcome;
}

}  // namespace larkpost::support
