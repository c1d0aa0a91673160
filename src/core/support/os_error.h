#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace larkpost::support {

// The operating system's message for `error_number`, e.g. "No such file or directory" for ENOENT.
// Safe on any thread, unlike strerror.
[[nodiscard]] std::string os_error_text(int error_number);

// "{what} {path}: {the message for error_number}", e.g. "cannot create /run/a: Permission denied".
[[nodiscard]] std::string path_error_text(std::string_view what, const std::filesystem::path& path,
                                          int error_number);

}  // namespace larkpost::support
