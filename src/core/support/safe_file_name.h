#pragma once

#include <string>
#include <string_view>

namespace larkpost::support {

// The name a download is proposed under, made from the name the server or page suggested (UTF-8):
// control characters (C0, DEL, C1) are dropped; dots, slashes, backslashes and spaces at the start
// are dropped, so "../../.bashrc" becomes "bashrc"; any other slash or backslash becomes "_"; a
// name longer than 200 bytes is cut at a character boundary, keeping a short extension; and what is
// left empty becomes "download". The result never names another directory or a hidden file.
[[nodiscard]] std::string safe_file_name(std::string_view suggested);

}  // namespace larkpost::support
