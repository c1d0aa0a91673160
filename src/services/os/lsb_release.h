#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace larkpost::services::os {

// A started `lsb_release -a`. Start-up starts it as early as it can and waits for it only when
// the version is needed, so that the program's run overlaps the rest of start-up. It is killed
// when the thread that started it ends, so a process that ends early (a later instance handing
// over its command line) never leaves it running.
class LsbReleaseRun {
 public:
  // Runs `lsb_release -a`, looked up on `path_env` (the value of PATH), without a shell, with
  // standard input and error on /dev/null. nullopt when the program cannot be found or started.
  [[nodiscard]] static std::optional<LsbReleaseRun> start(std::string_view path_env);

  LsbReleaseRun(LsbReleaseRun&& other) noexcept;
  LsbReleaseRun& operator=(LsbReleaseRun&&) = delete;
  LsbReleaseRun(const LsbReleaseRun&) = delete;
  LsbReleaseRun& operator=(const LsbReleaseRun&) = delete;
  // Kills and reaps a run that nobody waited for.
  ~LsbReleaseRun();

  // Waits for the program to exit and returns what it wrote to standard output, as UTF-8 with
  // invalid bytes replaced by U+FFFD; empty when exec failed. Its exit status is not examined.
  // Call once.
  [[nodiscard]] std::string finish();

 private:
  LsbReleaseRun(pid_t child, int output);

  pid_t child_;
  int output_;
};

}  // namespace larkpost::services::os
