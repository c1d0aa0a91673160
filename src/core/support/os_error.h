#pragma once

#include <string>

namespace larkpost::support {

// The operating system's message for `error_number`, e.g. "No such file or directory" for ENOENT.
// Safe on any thread, unlike strerror.
[[nodiscard]] std::string os_error_text(int error_number);

}  // namespace larkpost::support
