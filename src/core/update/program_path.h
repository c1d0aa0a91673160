#pragma once

#include <expected>
#include <string>

namespace larkpost::update {

// The path of the running executable, or the operating system's message when it cannot be read.
[[nodiscard]] std::expected<std::string, std::string> running_executable_path();

}  // namespace larkpost::update
