#pragma once

#include <string>

namespace larkpost::update::install {

// The operating system's message for an errno value, e.g. "No such file or directory".
[[nodiscard]] std::string os_error(int error_number);

}  // namespace larkpost::update::install
