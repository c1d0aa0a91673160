#pragma once

#include <string>

namespace larkpost::services::notification {

// The file name (last path component) of the running executable, which notifications carry as
// their application name and default icon. Any thread may call it.
[[nodiscard]] std::string executable_file_name();

}  // namespace larkpost::services::notification
