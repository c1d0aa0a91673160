/*
 * Writes a fixed 16-byte value as base-85 text by repeated division; the fixed size leaves no
 * padding or error case.
 */
#include "core/support/z85.h"

#include <string_view>

namespace larkpost::support {

namespace {
constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

std::string z85_encode(const std::array<std::uint8_t, 16>& bytes) {
  std::string out;
  out.reserve(20);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                         (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
    char digits[5];
    // Division yields the lowest digit first, so the array fills from the back. 85^5 exceeds 2^32,
    // so five digits hold any word: 86 gives "00011".
    for (int d = 4; d >= 0; --d) {
      digits[d] = kAlphabet[word % 85];
      word /= 85;
    }
    out.append(digits, 5);
  }
  return out;
}

}  // namespace larkpost::support
