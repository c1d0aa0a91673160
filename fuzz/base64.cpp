// Base64: decoding is strict, so text that decodes is the one encoding of its bytes; and the
// encoding of any bytes decodes back to them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "check.h"
#include "core/support/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace support = larkpost::support;

  const std::string_view text = larkpost::fuzz::text_of(data, size);
  if (const auto decoded = support::base64_decode(text)) {
    require(support::base64_encode(*decoded) == text, "decoded text encodes to itself");
  }
  const std::string encoded = support::base64_encode(std::as_bytes(std::span(data, size)));
  const auto decoded = support::base64_decode(encoded);
  require(decoded.has_value(), "an encoding decodes");
  require(std::ranges::equal(*decoded, std::as_bytes(std::span(data, size))),
          "an encoding decodes to its bytes");
  return 0;
}
