/*
 * Converts between bytes and Base64 text by packing each group into a 24-bit word and shifting it
 * out in pieces, 6 bits wide for encoding and 8 for decoding. Decoding looks symbols up in a table
 * built at compile time from the encoder's alphabet, so the two directions cannot disagree. It
 * checks the foreign bytes, padding and length before it builds any output, and the last symbol's
 * unused bits after the full groups.
 */
#include "core/support/base64.h"

#include <array>

namespace larkpost::support {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNotInAlphabet = 0xFF;

// Inverts kAlphabet: the entry for a symbol's byte value is its position, so 'A' gives 0 and '/'
// gives 63. Positions end at 63, which leaves 0xFF free as the marker for foreign bytes.
constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = make_decode_table();

std::uint8_t sextet(char c) {
  // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
  return kDecodeTable[static_cast<unsigned char>(c)];
}

std::string invalid_symbol(std::string_view text, std::size_t offset) {
  return "Invalid symbol " + std::to_string(static_cast<unsigned char>(text[offset])) +
         ", offset " + std::to_string(offset) + ".";
}

}  // namespace

std::string base64_encode(std::span<const std::byte> bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const auto word = (std::to_integer<std::uint32_t>(bytes[i]) << 16) |
                      (std::to_integer<std::uint32_t>(bytes[i + 1]) << 8) |
                      std::to_integer<std::uint32_t>(bytes[i + 2]);
    out += kAlphabet[(word >> 18) & 63];
    out += kAlphabet[(word >> 12) & 63];
    out += kAlphabet[(word >> 6) & 63];
    out += kAlphabet[word & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One byte left over fills two symbols, the second padded with four zero bits: "M" (0x4D) gives
  // 19 and 16, hence "TQ==".
  if (rest == 1) {
    const auto word = std::to_integer<std::uint32_t>(bytes[i]) << 16;
    out += kAlphabet[(word >> 18) & 63];
    out += kAlphabet[(word >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const auto word = (std::to_integer<std::uint32_t>(bytes[i]) << 16) |
                      (std::to_integer<std::uint32_t>(bytes[i + 1]) << 8);
    out += kAlphabet[(word >> 18) & 63];
    out += kAlphabet[(word >> 12) & 63];
    out += kAlphabet[(word >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string base64_encode(std::string_view text) {
  return base64_encode(std::as_bytes(std::span(text.data(), text.size())));
}

std::expected<std::vector<std::byte>, std::string> base64_decode(std::string_view text) {
  // A foreign byte is reported before a misplaced "=", wherever each occurs, so that a text with a
  // stray line break after its padding names the line break.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=' && sextet(text[i]) == kNotInAlphabet) {
      return std::unexpected(invalid_symbol(text, i));
    }
  }
  std::size_t symbols = text.size();
  while (symbols > 0 && text[symbols - 1] == '=') {
    --symbols;
  }
  if (const auto misplaced = text.substr(0, symbols).find('='); misplaced != text.npos) {
    return std::unexpected(invalid_symbol(text, misplaced));
  }

  const std::size_t remainder = symbols % 4;
  // A lone leftover symbol holds 6 bits, too few for a byte.
  if (remainder == 1) {
    return std::unexpected("Invalid input length: " + std::to_string(symbols));
  }
  const std::size_t padding = text.size() - symbols;
  // "TQ==" has two symbols, so remainder 2 asks for two "="; remainder 3 asks for one.
  const std::size_t expected_padding = remainder == 0 ? 0 : 4 - remainder;
  if (padding != expected_padding) {
    return std::unexpected(std::string("Invalid padding"));
  }

  std::vector<std::byte> out;
  // The 2 covers the largest partial group: 7 symbols give 7 / 4 * 3 + 2 = 5 bytes.
  out.reserve(symbols / 4 * 3 + 2);
  std::size_t i = 0;
  for (; i + 4 <= symbols; i += 4) {
    const std::uint32_t word = (std::uint32_t{sextet(text[i])} << 18) |
                               (std::uint32_t{sextet(text[i + 1])} << 12) |
                               (std::uint32_t{sextet(text[i + 2])} << 6) | sextet(text[i + 3]);
    out.push_back(static_cast<std::byte>(word >> 16));
    out.push_back(static_cast<std::byte>(word >> 8));
    out.push_back(static_cast<std::byte>(word));
  }
  if (remainder == 0) {
    return out;
  }

  // Two symbols carry one byte and four unused bits; three carry two bytes and two unused bits.
  const std::uint8_t last = sextet(text[symbols - 1]);
  // Rejecting set bits here keeps one spelling per byte sequence: "TQ==" passes, as Q is 16, but
  // "TR==" fails, as R is 17 and 17 & 0x0F is 1.
  const std::uint8_t unused_mask = remainder == 2 ? 0x0F : 0x03;
  if ((last & unused_mask) != 0) {
    return std::unexpected("Invalid last symbol " +
                           std::to_string(static_cast<unsigned char>(text[symbols - 1])) +
                           ", offset " + std::to_string(symbols - 1) + ".");
  }
  std::uint32_t word =
      (std::uint32_t{sextet(text[i])} << 18) | (std::uint32_t{sextet(text[i + 1])} << 12);
  if (remainder == 3) {
    word |= std::uint32_t{sextet(text[i + 2])} << 6;
  }
  out.push_back(static_cast<std::byte>(word >> 16));
  if (remainder == 3) {
    out.push_back(static_cast<std::byte>(word >> 8));
  }
  return out;
}

}  // namespace larkpost::support
