#pragma once

#include <sys/types.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace larkpost::support {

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
  // Runs `path` with `argv` (argv[0] included) and this process's environment, without a shell.
  // At most `kept_bytes` of the kept stream are kept, but it is read to the end so that the
  // program never blocks on a full pipe. nullopt when no pipe or process can be made; a program
  // that cannot be executed ends with status 127.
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

  pid_t child_;
  int output_;
  std::size_t kept_bytes_;
};

}  // namespace larkpost::support
