#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/support/process_start.h"

namespace larkpost::services::os {

// A started `lsb_release -a`. Start-up starts it as early as it can and waits for it only when
// the version is needed, so that the program's run overlaps the rest of start-up; a run nobody
// waits for is killed (see support::HelperRun).
class LsbReleaseRun {
 public:
  // Runs `lsb_release -a`, looked up on `path_env` (the value of PATH), without a shell, with
  // standard input and error on /dev/null. nullopt when the program cannot be found or started.
  [[nodiscard]] static std::optional<LsbReleaseRun> start(std::string_view path_env);

  // Waits for the program to exit and returns what it wrote to standard output, as UTF-8 with
  // invalid bytes replaced by U+FFFD; empty when exec failed. Its exit status is not examined.
  // Call once.
  [[nodiscard]] std::string finish();

 private:
  explicit LsbReleaseRun(support::HelperRun run);

  support::HelperRun run_;
};

}  // namespace larkpost::services::os
