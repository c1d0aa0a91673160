#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larkpost::support {

// Standard Base64 (RFC 4648, section 4) with "=" padding.
[[nodiscard]] std::string base64_encode(std::span<const std::byte> bytes);
[[nodiscard]] std::string base64_encode(std::string_view text);

// Strict standard Base64 decoding: only the 64 alphabet symbols, padding required, no line breaks
// or spaces, unused bits of the last symbol zero. The checks run in this order and the first
// failure decides the message:
//   a byte outside the alphabet (first found), else "=" before the final padding run:
//     "Invalid symbol {byte value}, offset {position}."
//   a symbol count (padding excluded) that no byte count produces: "Invalid input length: {count}"
//   padding missing, too long, or not completing a group of four: "Invalid padding"
//   a last symbol that carries non-zero unused bits: "Invalid last symbol {byte value}, offset
//   {i}."
[[nodiscard]] std::expected<std::vector<std::byte>, std::string> base64_decode(
    std::string_view text);

}  // namespace larkpost::support
