/*
 * Walks bytes one sequence at a time to repair or check UTF-8. Both public functions share
 * next_sequence, which reports a length of at least 1 even for bad input, so their loops advance
 * and end.
 */
#include "services/os/utf8.h"

namespace larkpost::services::os {

namespace {

struct Sequence {
  std::size_t length;  // of the well-formed sequence, or of the maximal ill-formed subpart
  bool well_formed;
};

// Reads the sequence starting at `at` with the byte ranges of the Unicode Standard's table of
// well-formed UTF-8 byte sequences.
Sequence next_sequence(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) {
    return {1, true};
  }
  std::size_t continuation_bytes = 0;
  // These bounds hold for the second byte only, and some leads narrow them: E0 80 would be an
  // overlong form, ED A0 a surrogate, F4 90 a value above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_bytes = 1;
  } else if (lead == 0xE0) {
    continuation_bytes = 2;
    low = 0xA0;
  } else if (lead == 0xED) {
    continuation_bytes = 2;
    high = 0x9F;
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    continuation_bytes = 2;
  } else if (lead == 0xF0) {
    continuation_bytes = 3;
    low = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    continuation_bytes = 3;
  } else if (lead == 0xF4) {
    continuation_bytes = 3;
    high = 0x8F;
  } else {
    // Continuation bytes without a lead, C0, C1 and F5 to FF cannot start a sequence.
    return {1, false};
  }
  std::size_t length = 1;
  for (std::size_t i = 0; i < continuation_bytes; ++i) {
    if (at + length >= bytes.size()) {
      return {length, false};
    }
    const auto byte = static_cast<unsigned char>(bytes[at + length]);
    if (byte < low || byte > high) {
      // The offending byte is not counted, so it is read again as a lead: E2 82 41 gives one
      // U+FFFD and then A.
      return {length, false};
    }
    low = 0x80;
    high = 0xBF;
    ++length;
  }
  return {length, true};
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    Sequence sequence = next_sequence(bytes, at);
    if (sequence.well_formed) {
      text.append(bytes.substr(at, sequence.length));
    } else {
      text.append("\xEF\xBF\xBD");
    }
    at += sequence.length;
  }
  return text;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    Sequence sequence = next_sequence(bytes, at);
    if (!sequence.well_formed) {
      return false;
    }
    at += sequence.length;
  }
  return true;
}

}  // namespace larkpost::services::os
