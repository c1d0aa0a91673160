#pragma once

#include <string>
#include <vector>

namespace larkpost::instance {

// The process's command line as raw bytes, program path first.
[[nodiscard]] std::vector<std::string> command_line(int argc, char** argv);

// The arguments as a later launch sends them. A bus string must be valid UTF-8, and an argument
// need not be, so every ill-formed byte sequence is replaced by U+FFFD. Arguments are never left
// out: the program path stays first and a link keeps its place and its "larkpost://" prefix.
[[nodiscard]] std::vector<std::string> forwarded_arguments(const std::vector<std::string>& raw);

// The working directory as a later launch sends it, or "" when it cannot be determined (it has
// been deleted, say) or its path is not valid UTF-8.
[[nodiscard]] std::string forwarded_working_directory();

}  // namespace larkpost::instance
