#include "core/support/utf8.h"

namespace larkpost::support {

namespace {

struct Utf8Sequence {
  bool well_formed;
  std::size_t length;  // bytes taken: the whole sequence, or its maximal ill-formed prefix
};

// Reads the sequence starting at `input[i]` with the Encoding Standard's UTF-8 decoder, so that an
// ill-formed sequence covers exactly the bytes one U+FFFD replaces.
Utf8Sequence read_utf8_sequence(std::string_view input, std::size_t i) {
  const auto lead = static_cast<unsigned char>(input[i]);
  if (lead < 0x80) {
    return {true, 1};
  }
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    lower = lead == 0xE0 ? 0xA0 : 0x80;
    upper = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    lower = lead == 0xF0 ? 0x90 : 0x80;
    upper = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return {false, 1};
  }
  std::size_t length = 1;
  for (; length <= needed; ++length) {
    if (i + length >= input.size()) {
      return {false, length};
    }
    const auto byte = static_cast<unsigned char>(input[i + length]);
    if (byte < lower || byte > upper) {
      return {false, length};
    }
    lower = 0x80;
    upper = 0xBF;
  }
  return {true, length};
}

}  // namespace

bool is_well_formed_utf8(std::string_view input) {
  for (std::size_t i = 0; i < input.size();) {
    const Utf8Sequence sequence = read_utf8_sequence(input, i);
    if (!sequence.well_formed) {
      return false;
    }
    i += sequence.length;
  }
  return true;
}

std::string to_well_formed_utf8(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size();) {
    const Utf8Sequence sequence = read_utf8_sequence(input, i);
    if (sequence.well_formed) {
      output.append(input.substr(i, sequence.length));
    } else {
      output.append("\xEF\xBF\xBD");
    }
    i += sequence.length;
  }
  return output;
}

std::u32string to_code_points(std::string_view input) {
  std::u32string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size();) {
    const Utf8Sequence sequence = read_utf8_sequence(input, i);
    if (!sequence.well_formed) {
      output.push_back(U'\uFFFD');
    } else if (sequence.length == 1) {
      output.push_back(static_cast<unsigned char>(input[i]));
    } else {
      // The lead byte keeps 7 - length bits of the code point; each continuation byte, 6.
      char32_t code_point = static_cast<unsigned char>(input[i]) & (0x7F >> sequence.length);
      for (std::size_t k = 1; k < sequence.length; ++k) {
        code_point = (code_point << 6) | (static_cast<unsigned char>(input[i + k]) & 0x3F);
      }
      output.push_back(code_point);
    }
    i += sequence.length;
  }
  return output;
}

std::string to_utf8(std::u32string_view code_points) {
  std::string output;
  output.reserve(code_points.size());
  for (char32_t code_point : code_points) {
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
      code_point = U'\uFFFD';
    }
    if (code_point < 0x80) {
      output.push_back(static_cast<char>(code_point));
      continue;
    }
    // The lead byte marks how many continuation bytes follow; each of those carries 6 bits.
    constexpr unsigned char kLeadMarks[] = {0x00, 0xC0, 0xE0, 0xF0};
    const int continuations = code_point < 0x800 ? 1 : code_point < 0x10000 ? 2 : 3;
    output.push_back(
        static_cast<char>(kLeadMarks[continuations] | (code_point >> (6 * continuations))));
    for (int k = continuations - 1; k >= 0; --k) {
      output.push_back(static_cast<char>(0x80 | ((code_point >> (6 * k)) & 0x3F)));
    }
  }
  return output;
}

}  // namespace larkpost::support
