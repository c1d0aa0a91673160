#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace larkpost::update {

// The total a "Content-Length" value announces, or nothing when it does not count: the value must
// consist of visible ASCII characters, spaces and tabs, and read as a decimal unsigned 64-bit
// integer with an optional leading "+" (so "+512" is 512, "12abc" and " 12" count for nothing).
[[nodiscard]] std::optional<std::uint64_t> parse_content_length(std::string_view value);

}  // namespace larkpost::update
