#include "core/support/process_start.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "core/support/os_error.h"
#include "core/support/program_lookup.h"

extern char** environ;

namespace larkpost::support {

namespace {

// ---- The one way a program is started: start_process.

// What a started program's standard stream is connected to: this process's own, /dev/null, or a
// descriptor of ours.
constexpr int kInherited = -1;
constexpr int kNullDevice = -2;

struct ChildSetup {
  // Standard input, output and error: kInherited, kNullDevice or a descriptor.
  std::array<int, 3> streams{kInherited, kInherited, kInherited};
  // The program runs in a session of its own and is a child of an intermediate process, which
  // exits at once, rather than of ours.
  bool detached = false;
  // The program is killed when the thread that started it ends.
  bool dies_with_parent = false;
};

struct StartFailure {
  int error_number;
  // The process was made (and has been reaped) but could not become the program.
  bool exec_failed;
};

// Everything the child needs, prepared before it exists: between vfork and exec it shares this
// process's memory while other threads go on, so it makes system calls only, with no allocation
// and no locks.
struct ChildPlan {
  const char* file;
  char* const* argv;
  ChildSetup setup;
  pid_t parent;
  int report_fd;  // close-on-exec: end of file there means the program image is running
};

// The errno goes through the pipe in one write, which a pipe never splits (it is below PIPE_BUF),
// so the reader gets all of it or nothing.
void report_errno(int report_fd, int error_number) {
  while (write(report_fd, &error_number, sizeof error_number) < 0 && errno == EINTR) {
  }
}

[[noreturn]] void fail(int report_fd, int error_number) {
  report_errno(report_fd, error_number);
  _exit(127);
}

// Moves `fd` above the standard streams, so that connecting those cannot close it.
int above_standard_streams(int fd, int report_fd) {
  if (fd > STDERR_FILENO) {
    return fd;
  }
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) {
    fail(report_fd, errno);
  }
  return moved;
}

// A handler left in place could run in the child on the parent's memory; exec would reset it
// anyway. SIGPIPE goes back to its default even when this process ignores it.
void default_signal_actions() {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) != 0) {
      continue;
    }
    if (signal == SIGPIPE || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN)) {
      action = {};
      action.sa_handler = SIG_DFL;
      sigaction(signal, &action, nullptr);
    }
  }
}

[[noreturn]] void become_program(const ChildPlan& plan) {
  const int report_fd = above_standard_streams(plan.report_fd, -1);
  if (plan.setup.detached) {
    setsid();
  }
  // A parent-death signal rather than clean-up code, because a later instance ends with _Exit.
  if (plan.setup.dies_with_parent) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
      fail(report_fd, errno);
    }
    if (getppid() != plan.parent) {
      fail(report_fd, ESRCH);
    }
  }
  std::array<int, 3> sources = plan.setup.streams;
  for (int& source : sources) {
    if (source == kNullDevice) {
      const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
      if (null_fd < 0) {
        fail(report_fd, errno);
      }
      source = above_standard_streams(null_fd, report_fd);
    } else if (source != kInherited) {
      source = above_standard_streams(source, report_fd);
    }
  }
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (sources[stream] != kInherited && dup2(sources[stream], stream) < 0) {
      fail(report_fd, errno);
    }
  }
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigprocmask(SIG_SETMASK, &no_signals, nullptr);
  execve(plan.file, plan.argv, environ);
  fail(report_fd, errno);
}

[[noreturn]] void run_child(const ChildPlan& plan) {
  default_signal_actions();
  if (plan.setup.detached) {
    // _Fork, unlike fork, runs no at-fork handlers, so it is safe here.
    const pid_t program = _Fork();
    if (program != 0) {
      if (program < 0) {
        report_errno(plan.report_fd, errno);
      }
      _exit(0);
    }
  }
  become_program(plan);
}

// The errno a failed start wrote, or 0 at end of file: the program image replaced the process
// that held the close-on-exec pipe.
int read_start_error(int report_fd) {
  int error_number = 0;
  ssize_t received = 0;
  while ((received = read(report_fd, &error_number, sizeof error_number)) < 0 && errno == EINTR) {
  }
  return received == static_cast<ssize_t>(sizeof error_number) ? error_number : 0;
}

// The wait status of `child` once it has ended; nullopt, with errno telling why, when it cannot be
// waited for.
std::optional<int> wait_for_end(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return std::nullopt;
    }
  }
  return status;
}

// Starts `file` with `argv` (argv[0] included) as `setup` says and returns once the program image
// is running, with the process it made for the caller to reap: the program's own, or the
// intermediate one of a detached start. A start that fails has reaped it already.
std::expected<pid_t, StartFailure> start_process(const std::string& file,
                                                 const std::vector<std::string>& argv,
                                                 const ChildSetup& setup) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& word : argv) {
    pointers.push_back(const_cast<char*>(word.c_str()));
  }
  pointers.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return std::unexpected(StartFailure{errno, false});
  }
  const ChildPlan plan{file.c_str(), pointers.data(), setup, getpid(), report[1]};
  // No handler of ours may run in the child before it has put the default actions back.
  sigset_t all_signals;
  sigset_t previous;
  sigfillset(&all_signals);
  pthread_sigmask(SIG_SETMASK, &all_signals, &previous);
  // vfork: start-up starts helpers, and copying this process's page tables costs milliseconds.
  const pid_t child = vfork();
  if (child == 0) {
    run_child(plan);
  }
  const int vfork_error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return std::unexpected(StartFailure{vfork_error, false});
  }
  const int start_error = read_start_error(report[0]);
  close(report[0]);
  if (start_error != 0) {
    wait_for_end(child);
    return std::unexpected(StartFailure{start_error, true});
  }
  return child;
}

// ---- The waited-for runs' plumbing.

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
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return std::unexpected(os_error_text(errno));
  }
  return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

std::expected<pid_t, std::string> start_named(std::string_view name,
                                              const ProgramArguments& arguments,
                                              std::string_view path_env, const ChildSetup& setup) {
  const std::optional<std::string> file = find_program(name, path_env);
  if (!file) {
    return std::unexpected(os_error_text(ENOENT));
  }
  std::vector<std::string> argv{std::string(name)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto child = start_process(*file, argv, setup);
  if (!child) {
    return std::unexpected(os_error_text(child.error().error_number));
  }
  return *child;
}

std::expected<ExitStatus, std::string> exit_status(pid_t child) {
  const std::optional<int> status = wait_for_end(child);
  if (!status) {
    return std::unexpected(os_error_text(errno));
  }
  if (WIFEXITED(*status)) {
    return WEXITSTATUS(*status);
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

  if (error == EPIPE && !sigismember(&pending_before, SIGPIPE)) {
    const timespec no_wait{};
    while (sigtimedwait(&sigpipe, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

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
    text.append(buffer, std::min(static_cast<std::size_t>(n), kept_bytes - text.size()));
  }
}

}  // namespace

std::expected<void, std::string> start_detached(std::string_view program,
                                                std::span<const std::string> args,
                                                std::string_view path_env) {
  // An argument vector cannot carry a NUL byte; cutting the argument there would hand the program
  // a different target from the one that was checked.
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos) {
      return std::unexpected(os_error_text(EINVAL));
    }
  }
  const std::optional<std::string> path = find_program(program, path_env);
  if (!path) {
    return std::unexpected(os_error_text(ENOENT));
  }
  std::vector<std::string> argv{std::string(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildSetup setup;
  setup.streams = {kNullDevice, kNullDevice, kNullDevice};
  setup.detached = true;
  const auto intermediate = start_process(*path, argv, setup);
  if (!intermediate) {
    return std::unexpected(os_error_text(intermediate.error().error_number));
  }
  wait_for_end(*intermediate);
  return {};
}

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
  if (child_ > 0) {
    kill(child_, SIGKILL);
    wait_for_end(child_);
  }
}

std::optional<HelperRun> HelperRun::start(const std::string& path,
                                          const std::vector<std::string>& argv, KeptStream kept,
                                          std::size_t kept_bytes) {
  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  const bool kept_out = kept == KeptStream::standard_output;
  ChildSetup setup;
  setup.streams = {kNullDevice, kept_out ? output[1] : kNullDevice,
                   kept_out ? kNullDevice : output[1]};
  setup.dies_with_parent = true;
  const auto child = start_process(path, argv, setup);
  close(output[1]);
  if (!child) {
    close(output[0]);
    if (child.error().exec_failed) {
      return HelperRun(-1, -1, kept_bytes);
    }
    return std::nullopt;
  }
  return HelperRun(*child, output[0], kept_bytes);
}

HelperOutcome HelperRun::finish() {
  HelperOutcome outcome;
  if (output_ >= 0) {
    outcome.output = read_to_end(output_, kept_bytes_);
    close(output_);
    output_ = -1;
  }
  // A program that could not be executed, or a run that cannot be waited for, ends like a shell
  // that failed to execute it.
  int status = W_EXITCODE(127, 0);
  if (child_ > 0) {
    status = wait_for_end(child_).value_or(status);
    child_ = -1;
  }
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return outcome;
}

namespace {

// A pipe for the program's standard error when the run keeps it; a run without one has no pipe.
std::expected<std::optional<Pipe>, std::string> error_pipe(const ErrorOutput* error_output,
                                                           ChildSetup& setup) {
  if (error_output == nullptr) {
    return std::nullopt;
  }
  auto pipe = make_pipe();
  if (!pipe) {
    return std::unexpected(pipe.error());
  }
  setup.streams[STDERR_FILENO] = pipe->write_end.get();
  return std::optional<Pipe>(std::move(*pipe));
}

// Reads the kept standard error to its end, once the program holds the pipe's write end alone.
void keep_error_output(std::optional<Pipe>& pipe, ErrorOutput* error_output) {
  if (pipe) {
    error_output->text = read_to_end(pipe->read_end.get(), error_output->limit);
  }
}

}  // namespace

std::expected<ExitStatus, std::string> run_inherited(std::string_view name,
                                                     const ProgramArguments& arguments,
                                                     std::string_view path_env,
                                                     ErrorOutput* error_output) {
  ChildSetup setup;
  auto errors = error_pipe(error_output, setup);
  if (!errors) {
    return std::unexpected(errors.error());
  }
  const auto child = start_named(name, arguments, path_env, setup);
  if (!child) {
    return std::unexpected(child.error());
  }
  if (*errors) {
    (*errors)->write_end.reset();
  }
  keep_error_output(*errors, error_output);
  return exit_status(*child);
}

std::expected<ExitStatus, std::string> run_capturing_output(
    std::string_view name, const ProgramArguments& arguments, std::string_view path_env,
    const std::function<void(std::string_view)>& on_output) {
  auto output = make_pipe();
  if (!output) {
    return std::unexpected(output.error());
  }
  ChildSetup setup;
  setup.streams[STDOUT_FILENO] = output->write_end.get();
  const auto child = start_named(name, arguments, path_env, setup);
  if (!child) {
    return std::unexpected(child.error());
  }
  output->write_end.reset();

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
    on_output({chunk.data(), static_cast<std::size_t>(count)});
  }
  explicit_bzero(chunk.data(), chunk.size());
  output->read_end.reset();

  auto status = exit_status(*child);
  if (!status) {
    return std::unexpected(status.error());
  }
  if (read_error != 0) {
    return std::unexpected(os_error_text(read_error));
  }
  return status;
}

std::expected<ExitStatus, std::string> run_with_input(std::string_view name,
                                                      const ProgramArguments& arguments,
                                                      std::string_view path_env,
                                                      std::string_view input,
                                                      ErrorOutput* error_output) {
  auto input_pipe = make_pipe();
  if (!input_pipe) {
    return std::unexpected(input_pipe.error());
  }
  ChildSetup setup;
  setup.streams = {input_pipe->read_end.get(), kNullDevice, kNullDevice};
  auto errors = error_pipe(error_output, setup);
  if (!errors) {
    return std::unexpected(errors.error());
  }
  const auto child = start_named(name, arguments, path_env, setup);
  if (!child) {
    return std::unexpected(child.error());
  }
  input_pipe->read_end.reset();
  if (*errors) {
    (*errors)->write_end.reset();
  }

  // The input is written whole before standard error is read: it is a password, which the pipe's
  // buffer takes at once whether or not the program has read anything yet.
  const int write_error = write_all_without_sigpipe(input_pipe->write_end.get(), input);
  input_pipe->write_end.reset();
  keep_error_output(*errors, error_output);
  auto status = exit_status(*child);
  if (write_error != 0) {
    return std::unexpected(os_error_text(write_error));
  }
  return status;
}

}  // namespace larkpost::support
