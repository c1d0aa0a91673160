#pragma once

#include <expected>
#include <string>

namespace larkpost::support {

// The running executable, read from /proc/self/exe. Any thread may call these.

// Its path, or the operating system's message when it cannot be read.
[[nodiscard]] std::expected<std::string, std::string> running_executable_path();

// Its file name (last path component); without /proc, the name the process was started under.
[[nodiscard]] std::string running_executable_name();

}  // namespace larkpost::support
