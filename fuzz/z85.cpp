// Z85: every 16 bytes encode to 20 characters of the alphabet that decode back to them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "core/support/z85.h"

namespace {

// A character's index is its digit value: '0' is 0, 'a' is 10, '#' is 84.
constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Decodes 20 characters of the alphabet; the caller has checked the alphabet.
std::array<std::uint8_t, 16> decode(std::string_view text) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t group = 0; group < 4; ++group) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      // The first digit weighs most. Five digits reach 85^5 - 1 = 4437053124, more than 32 bits
      // hold, so the sum is kept in 64 bits for the check below to see the excess.
      word = word * 85 + kAlphabet.find(text[group * 5 + i]);
    }
    larkpost::fuzz::require(word <= 0xFFFFFFFF, "a group of five digits fits 32 bits");
    for (std::size_t i = 0; i < 4; ++i) {
      // Big-endian: 0x01020304 gives 1, 2, 3, 4.
      bytes[group * 4 + i] = static_cast<std::uint8_t>(word >> (24 - 8 * i));
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  // Shorter inputs are skipped; bytes past the sixteenth are ignored.
  if (size < 16) {
    return 0;
  }
  std::array<std::uint8_t, 16> bytes{};
  std::copy_n(data, bytes.size(), bytes.begin());
  const std::string text = larkpost::support::z85_encode(bytes);
  // Both checks come before decode, which indexes up to text[19] and needs find to succeed.
  require(text.size() == 20, "16 bytes encode to 20 characters");
  require(text.find_first_not_of(kAlphabet) == std::string::npos,
          "the encoding uses the alphabet only");
  require(decode(text) == bytes, "the encoding decodes to its bytes");
  return 0;
}
