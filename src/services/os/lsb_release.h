#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace larkpost::services::os {

// Runs `lsb_release -a`, looked up on `path_env` (the value of PATH), without a shell, with
// standard input and error on /dev/null, waits for it to exit, and returns what it wrote to
// standard output as UTF-8 with invalid bytes replaced by U+FFFD. Its exit status is not examined.
// nullopt when the program cannot be found or started. Blocks until the program exits.
[[nodiscard]] std::optional<std::string> run_lsb_release(std::string_view path_env);

}  // namespace larkpost::services::os
