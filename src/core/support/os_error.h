#pragma once

#include <string>

namespace larkpost::services::shell {

// The operating system's message for `error_number` ("No such file or directory" for ENOENT).
// Thread-safe, unlike strerror.
[[nodiscard]] std::string os_error_text(int error_number);

}  // namespace larkpost::services::shell
