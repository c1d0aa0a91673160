#pragma once

#include <string_view>

namespace larkpost::bridge {

// Matches `text` against a glob pattern where "*" stands for any run of characters and "?" for
// one character; everything else matches itself.
[[nodiscard]] bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace larkpost::bridge
