#pragma once

#include <string_view>

#include "core/update/install/secret_buffer.h"

namespace larkpost::update::install {

// Turns a password dialog's standard output into the password: the bytes are decoded as UTF-8,
// each maximal invalid subsequence becoming U+FFFD, and leading and trailing Unicode white space
// (which includes the dialog's closing line feed) is removed. The result never aliases `output`.
[[nodiscard]] SecretBuffer password_from_dialog_output(std::string_view output);

}  // namespace larkpost::update::install
