#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larkpost::support {

// Starting programs. Every start runs the program file directly, without a shell, so each
// argument reaches it verbatim, with this process's environment, no blocked signals and SIGPIPE
// at its default action. Errors are the operating system's texts (os_error_text); a start that
// fails leaves no process behind. Any thread may start a program.

// ---- Detached: a program the application hands something to and never hears from again.

// Starts `program`, found by find_program on `path_env` (the value of PATH), with `args` after
// it. It runs in a session of its own with standard input, output and error on /dev/null, and it
// is not a child of this process (an intermediate process exits at once and is reaped here), so
// it outlives the application and is never waited for.
//
// Returns once the program image is running, or the error when it could not be executed ("No
// such file or directory" for a program that is not installed, "Invalid argument" for an
// argument holding a NUL byte). The program's own exit status is never seen.
[[nodiscard]] std::expected<void, std::string> start_detached(std::string_view program,
                                                              std::span<const std::string> args,
                                                              std::string_view path_env);

// ---- Helper: a short-lived program whose answer start-up needs later.

// The one output stream of a helper program that its run keeps; the other goes to /dev/null,
// as does standard input.
enum class KeptStream { standard_output, standard_error };

// How a helper program's run ended.
struct HelperOutcome {
  bool exited = false;  // false: a signal ended it
  int status = 0;       // the exit status (127 when exec failed), or the signal's number
  std::string output;   // what it wrote to the kept stream, cut to the run's limit
};

// A started short-lived helper program (lsb_release, bubblewrap's namespace test). Start-up starts
// one as early as it can and waits for it only when its answer is needed, so that its run
// overlaps the rest of start-up. It is killed when the thread that started it ends, so a process
// that ends early (a later instance handing over its command line) never leaves it running.
class HelperRun {
 public:
  // Runs `path` with `argv` (argv[0] included). At most `kept_bytes` of the kept stream are kept,
  // but it is read to the end so that the program never blocks on a full pipe. nullopt when no
  // pipe or process can be made; a program that cannot be executed ends with status 127.
  [[nodiscard]] static std::optional<HelperRun> start(
      const std::string& path, const std::vector<std::string>& argv, KeptStream kept,
      std::size_t kept_bytes = std::numeric_limits<std::size_t>::max());

  HelperRun(HelperRun&& other) noexcept;
  // Swaps, so the run this object held ends with `other`.
  HelperRun& operator=(HelperRun&& other) noexcept;
  HelperRun(const HelperRun&) = delete;
  HelperRun& operator=(const HelperRun&) = delete;
  // Kills and reaps a run that nobody waited for.
  ~HelperRun();

  // Waits for the program to end. Call once.
  [[nodiscard]] HelperOutcome finish();

 private:
  HelperRun(pid_t child, int output, std::size_t kept_bytes);

  pid_t child_;  // -1 once reaped, and for a program that could not be executed
  int output_;
  std::size_t kept_bytes_;
};

// ---- Waited for: the update's install chain (pkexec, zenity, kdialog, sudo).
//
// Each program is found by find_program on `path_env`: a name holding "/" is the file itself,
// as the chain names every program that runs as root; a program that is not there fails to start
// with "No such file or directory". They block the calling thread until the program has ended.

// Arguments after the program name; argv[0] is the program name itself.
using ProgramArguments = std::vector<std::string>;

// The exit status when the program exited normally, std::nullopt when a signal ended it.
using ExitStatus = std::optional<int>;

// What a run keeps of the program's standard error in place of passing it on: at most `limit`
// bytes, the stream read to its end so that the program never blocks on it.
struct ErrorOutput {
  std::size_t limit = 0;
  std::string text;
};

// Standard streams inherited from this process, except standard error when `error_output` is
// given.
[[nodiscard]] std::expected<ExitStatus, std::string> run_inherited(
    std::string_view name, const ProgramArguments& arguments, std::string_view path_env,
    ErrorOutput* error_output = nullptr);

// Hands everything the program writes to standard output to `on_output`, chunk by chunk, and
// wipes the memory the chunks passed through, so that a secret it prints (a password) is left
// only where `on_output` keeps it. Standard input and error are inherited.
[[nodiscard]] std::expected<ExitStatus, std::string> run_capturing_output(
    std::string_view name, const ProgramArguments& arguments, std::string_view path_env,
    const std::function<void(std::string_view)>& on_output);

// Writes `input` to the program's standard input and closes it. Its standard output goes to
// /dev/null, and so does its standard error unless `error_output` keeps it, so a program that
// writes a lot can never block on an unread pipe. A program that exits without reading its input
// makes the write fail with "Broken pipe"; the program is still waited for before the error is
// returned.
[[nodiscard]] std::expected<ExitStatus, std::string> run_with_input(
    std::string_view name, const ProgramArguments& arguments, std::string_view path_env,
    std::string_view input, ErrorOutput* error_output = nullptr);

}  // namespace larkpost::support
