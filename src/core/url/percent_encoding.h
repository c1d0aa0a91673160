#pragma once

#include <string>
#include <string_view>

#include "core/url/code_points.h"

// Percent-encoding: https://url.spec.whatwg.org/#percent-encoded-bytes
// Input is UTF-8, so "UTF-8 percent-encode a code point" is the same as encoding each of its
// bytes; every byte above 0x7E is in every set.

namespace larkpost::url {

// A percent-encode set: the bytes that must be encoded.
using PercentEncodeSet = ByteSet;

// The C0 controls and every byte above U+007E (~).
inline constexpr PercentEncodeSet kC0ControlPercentEncodeSet =
    ByteSet::range(0x00, 0x1F).with_range(0x7F, 0xFF);
inline constexpr PercentEncodeSet kFragmentPercentEncodeSet =
    kC0ControlPercentEncodeSet.with(" \"<>`");
inline constexpr PercentEncodeSet kQueryPercentEncodeSet =
    kC0ControlPercentEncodeSet.with(" \"#<>");
inline constexpr PercentEncodeSet kSpecialQueryPercentEncodeSet = kQueryPercentEncodeSet.with("'");
inline constexpr PercentEncodeSet kPathPercentEncodeSet = kQueryPercentEncodeSet.with("?^`{}");
inline constexpr PercentEncodeSet kUserinfoPercentEncodeSet =
    kPathPercentEncodeSet.with("/:;=@[\\]^|");

// Appends `byte` to `output`, as "%XX" with upper-case hex digits when it is in `set`.
inline void percent_encode_byte(unsigned char byte, const PercentEncodeSet& set,
                                std::string& output) {
  if (!set.contains(byte)) {
    output.push_back(static_cast<char>(byte));
    return;
  }
  constexpr std::string_view kHex = "0123456789ABCDEF";
  const char encoded[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
  output.append(encoded, 3);
}

// Appends `input` to `output`, encoding each byte that is in `set`.
void percent_encode_append(std::string_view input, const PercentEncodeSet& set,
                           std::string& output);

// https://url.spec.whatwg.org/#percent-decode
// Decodes every "%XX" with two hex digits; a "%" without them stays as it is.
[[nodiscard]] std::string percent_decode(std::string_view input);

}  // namespace larkpost::url
