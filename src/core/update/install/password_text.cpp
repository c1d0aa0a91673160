/*
 * Cleans a password dialog's raw output in two steps. The first copies well-formed UTF-8 and puts
 * a replacement character in place of ill-formed bytes, so the second can decode whole code points
 * from either end without meeting an error. Trimming moves the edges of a view; what remains is
 * then copied into a second SecretBuffer, which is the result.
 */
#include "core/update/install/password_text.h"

#include <cstddef>
#include <cstdint>

namespace larkpost::update::install {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence starting at `at`, or 0 when it is ill-formed. For an
// ill-formed sequence `*invalid_length` receives the length of its maximal subpart (at least 1),
// the number of bytes that one replacement character stands for.
std::size_t sequence_length(std::string_view text, std::size_t at, std::size_t* invalid_length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  // The lead byte narrows the range of the second byte alone: E0 and F0 raise its lower bound to
  // shut out overlong forms, ED lowers the upper bound to shut out surrogates, and F4 lowers it to
  // stop at U+10FFFF.
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) {
      second_low = 0xA0;
    } else if (lead == 0xED) {
      second_high = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) {
      second_low = 0x90;
    } else if (lead == 0xF4) {
      second_high = 0x8F;
    }
  } else {
    *invalid_length = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // The size test comes first, so a sequence cut off by the end of the text is ill-formed
    // instead of being read past the end. For E2 82 41 the loop stops at i = 2: two bytes become
    // one replacement character and 41 starts the next sequence.
    const bool in_range =
        at + i < text.size() && (i == 1 ? byte(i) >= second_low && byte(i) <= second_high
                                        : byte(i) >= 0x80 && byte(i) <= 0xBF);
    if (!in_range) {
      *invalid_length = i;
      return 0;
    }
  }
  return length;
}

// Decodes the code point of a well-formed sequence of `length` bytes.
char32_t code_point(std::string_view sequence) {
  // Going through std::uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
  // signed.
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(std::uint8_t(sequence[i])); };
  switch (sequence.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
             (byte(3) & 0x3F);
  }
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Steps back over continuation bytes (10xxxxxx). `valid_text` must not be empty, or size() - 1
// wraps around.
std::size_t last_sequence_start(std::string_view valid_text) {
  std::size_t start = valid_text.size() - 1;
  while (start > 0 && (static_cast<std::uint8_t>(valid_text[start]) & 0xC0) == 0x80) {
    --start;
  }
  return start;
}

}  // namespace

SecretBuffer password_from_dialog_output(std::string_view output) {
  SecretBuffer decoded;
  for (std::size_t at = 0; at < output.size();) {
    std::size_t invalid_length = 0;
    const std::size_t length = sequence_length(output, at, &invalid_length);
    if (length == 0) {
      decoded.append(kReplacementCharacter);
      at += invalid_length;
    } else {
      decoded.append(output.substr(at, length));
      at += length;
    }
  }

  std::string_view text = decoded.view();
  while (!text.empty()) {
    std::size_t unused = 0;
    const std::size_t length = sequence_length(text, 0, &unused);
    if (!is_white_space(code_point(text.substr(0, length)))) {
      break;
    }
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    const std::size_t start = last_sequence_start(text);
    if (!is_white_space(code_point(text.substr(start)))) {
      break;
    }
    text.remove_suffix(text.size() - start);
  }

  SecretBuffer password;
  password.append(text);
  return password;
}

}  // namespace larkpost::update::install
