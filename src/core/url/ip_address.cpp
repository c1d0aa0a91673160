#include "core/url/ip_address.h"

#include <optional>
#include <vector>

#include "core/url/code_points.h"

namespace larkpost::url {

namespace {

const std::string kInvalidIpv4 = "invalid URL: invalid IPv4 address";
const std::string kInvalidIpv6 = "invalid URL: invalid IPv6 address";

// Numbers above this fail every check of the IPv4 parser, so larger ones need not be exact.
constexpr std::uint64_t kIpv4NumberCeiling = std::uint64_t{1} << 40;

// https://url.spec.whatwg.org/#ipv4-number-parser
// NOTE: the "validation error" flag of the result is not returned; validation errors are not
// reported.
std::optional<std::uint64_t> ipv4_number_parse(std::string_view input) {
  // 1. If input is the empty string, then return failure.
  if (input.empty()) {
    return std::nullopt;
  }
  // 2. Let R be 10.
  int radix = 10;
  // 3. If input contains at least two code points and the first two code points are either "0X"
  //    or "0x", then remove the first two code points from input and set R to 16.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    // 4. Otherwise, if input contains at least two code points and the first code point is U+0030
    //    (0), then remove the first code point from input and set R to 8.
    input.remove_prefix(1);
    radix = 8;
  }
  // 5. If input is the empty string, then return (0, true).
  // 6. If input contains a code point that is not a radix-R digit, then return failure.
  // 7. Let output be the mathematical integer value that is represented by input in radix-R
  //    notation, using ASCII hex digits for digits with values 0 through 15.
  std::uint64_t output = 0;
  for (char c : input) {
    const bool is_digit = radix == 16  ? is_ascii_hex_digit(c)
                          : radix == 8 ? (c >= '0' && c <= '7')
                                       : is_ascii_digit(c);
    if (!is_digit) {
      return std::nullopt;
    }
    output = std::min(output * radix + hex_digit_value(c), kIpv4NumberCeiling);
  }
  return output;
}

std::vector<std::string_view> strictly_split_on_dot(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace

bool ends_in_a_number(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  // 2. If the last item in parts is the empty string, then: if parts's size is 1, return false;
  //    remove the last item from parts.
  if (input.ends_with('.')) {
    if (input.size() == 1) {
      return false;
    }
    input.remove_suffix(1);
  }
  // 3. Let last be the last item in parts.
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  // 4. If last is non-empty and contains only ASCII digits, then return true.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
    return true;
  }
  // 5. If parsing last as an IPv4 number does not return failure, then return true.
  // 6. Return false.
  return ipv4_number_parse(last).has_value();
}

std::expected<Ipv4Address, std::string> ipv4_parse(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  std::vector<std::string_view> parts = strictly_split_on_dot(input);
  // 2. If the last item in parts is the empty string: if parts's size is greater than 1, then
  //    remove the last item from parts.
  if (parts.back().empty() && parts.size() > 1) {
    parts.pop_back();
  }
  // 3. If parts's size is greater than 4, IPv4-too-many-parts validation error, return failure.
  if (parts.size() > 4) {
    return std::unexpected(kInvalidIpv4);
  }
  // 4. Let numbers be an empty list.
  std::vector<std::uint64_t> numbers;
  // 5. For each part of parts: let result be the result of parsing part; if result is failure,
  //    IPv4-non-numeric-part validation error, return failure. Append result[0] to numbers.
  for (std::string_view part : parts) {
    const std::optional<std::uint64_t> result = ipv4_number_parse(part);
    if (!result) {
      return std::unexpected(kInvalidIpv4);
    }
    numbers.push_back(*result);
  }
  // 7. If any but the last item in numbers is greater than 255, then return failure.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) {
      return std::unexpected(kInvalidIpv4);
    }
  }
  // 8. If the last item in numbers is greater than or equal to 256^(5 − numbers's size), then
  //    IPv4-out-of-range-part validation error, return failure.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) {
    return std::unexpected(kInvalidIpv4);
  }
  // 9. Let ipv4 be the last item in numbers.
  std::uint64_t ipv4 = numbers.back();
  // 10. Let counter be 0.
  // 11. For each n of numbers, excluding the last: increment ipv4 by n × 256^(3 − counter), then
  //     increment counter by 1.
  for (std::size_t counter = 0; counter + 1 < numbers.size(); ++counter) {
    ipv4 += numbers[counter] << (8 * (3 - counter));
  }
  // 12. Return ipv4.
  return static_cast<Ipv4Address>(ipv4);
}

std::expected<Ipv6Address, std::string> ipv6_parse(std::string_view input) {
  // 1. Let address be a new IPv6 address whose IPv6 pieces are all 0.
  Ipv6Address address{};
  // 2. Let pieceIndex be 0.
  std::size_t piece_index = 0;
  // 3. Let compress be null.
  std::optional<std::size_t> compress;
  // 4. Let pointer be a pointer for input.
  std::size_t pointer = 0;
  const auto c = [&]() -> char { return pointer < input.size() ? input[pointer] : '\0'; };
  const auto at_eof = [&] { return pointer >= input.size(); };

  // 5. If c is U+003A (:), then:
  if (c() == ':') {
    // 1. If remaining does not start with U+003A (:), IPv6-invalid-compression validation error,
    //    return failure.
    if (pointer + 1 >= input.size() || input[pointer + 1] != ':') {
      return std::unexpected(kInvalidIpv6);
    }
    // 2. Increase pointer by 2.
    pointer += 2;
    // 3. Increase pieceIndex by 1 and then set compress to pieceIndex.
    compress = ++piece_index;
  }
  // 6. While c is not the EOF code point:
  while (!at_eof()) {
    // 1. If pieceIndex is 8, IPv6-too-many-pieces validation error, return failure.
    if (piece_index == 8) {
      return std::unexpected(kInvalidIpv6);
    }
    // 2. If c is U+003A (:), then: if compress is non-null, IPv6-multiple-compression validation
    //    error, return failure. Increase pointer and pieceIndex by 1, set compress to pieceIndex,
    //    and then continue.
    if (c() == ':') {
      if (compress) {
        return std::unexpected(kInvalidIpv6);
      }
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    // 3. Let value and length be 0.
    // 4. While length is less than 4 and c is an ASCII hex digit, set value to value × 0x10 + c
    //    interpreted as hexadecimal number, and increase pointer and length by 1.
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && !at_eof() && is_ascii_hex_digit(c())) {
      value = value * 0x10 + hex_digit_value(c());
      ++pointer;
      ++length;
    }
    // 5. If c is U+002E (.), then:
    if (c() == '.') {
      // 1. If length is 0, IPv4-in-IPv6-invalid-code-point validation error, return failure.
      if (length == 0) {
        return std::unexpected(kInvalidIpv6);
      }
      // 2. Decrease pointer by length.
      pointer -= length;
      // 3. If pieceIndex is greater than 6, IPv4-in-IPv6-too-many-pieces validation error, return
      //    failure.
      if (piece_index > 6) {
        return std::unexpected(kInvalidIpv6);
      }
      // 4. Let numbersSeen be 0.
      int numbers_seen = 0;
      // 5. While c is not the EOF code point:
      while (!at_eof()) {
        // 1. Let ipv4Piece be null.
        std::optional<std::uint32_t> ipv4_piece;
        // 2. If numbersSeen is greater than 0: if c is a U+002E (.) and numbersSeen is less than
        //    4, then increase pointer by 1; otherwise, validation error, return failure.
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::unexpected(kInvalidIpv6);
          }
        }
        // 3. If c is not an ASCII digit, validation error, return failure.
        if (at_eof() || !is_ascii_digit(c())) {
          return std::unexpected(kInvalidIpv6);
        }
        // 4. While c is an ASCII digit:
        while (!at_eof() && is_ascii_digit(c())) {
          // 1. Let number be c interpreted as decimal number.
          const std::uint32_t number = c() - '0';
          // 2. If ipv4Piece is null, set it to number; otherwise, if ipv4Piece is 0, validation
          //    error, return failure; otherwise, set ipv4Piece to ipv4Piece × 10 + number.
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::unexpected(kInvalidIpv6);
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          // 3. If ipv4Piece is greater than 255, validation error, return failure.
          if (*ipv4_piece > 255) {
            return std::unexpected(kInvalidIpv6);
          }
          // 4. Increase pointer by 1.
          ++pointer;
        }
        // 5. Set address[pieceIndex] to address[pieceIndex] × 0x100 + ipv4Piece.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        // 6. Increase numbersSeen by 1.
        ++numbers_seen;
        // 7. If numbersSeen is 2 or 4, then increase pieceIndex by 1.
        if (numbers_seen == 2 || numbers_seen == 4) {
          ++piece_index;
        }
      }
      // 6. If numbersSeen is not 4, validation error, return failure.
      if (numbers_seen != 4) {
        return std::unexpected(kInvalidIpv6);
      }
      // 7. Break.
      break;
    }
    if (c() == ':') {
      // 6. Otherwise, if c is U+003A (:): increase pointer by 1; if c is the EOF code point,
      //    IPv6-invalid-code-point validation error, return failure.
      ++pointer;
      if (at_eof()) {
        return std::unexpected(kInvalidIpv6);
      }
    } else if (!at_eof()) {
      // 7. Otherwise, if c is not the EOF code point, IPv6-invalid-code-point validation error,
      //    return failure.
      return std::unexpected(kInvalidIpv6);
    }
    // 8. Set address[pieceIndex] to value.
    address[piece_index] = static_cast<std::uint16_t>(value);
    // 9. Increase pieceIndex by 1.
    ++piece_index;
  }
  if (compress) {
    // 7. If compress is non-null: let swaps be pieceIndex − compress, set pieceIndex to 7, and
    //    while pieceIndex is not 0 and swaps is greater than 0, swap address[pieceIndex] with
    //    address[compress + swaps − 1], and then decrease both pieceIndex and swaps by 1.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Otherwise, if compress is null and pieceIndex is not 8, IPv6-too-few-pieces validation
    //    error, return failure.
    return std::unexpected(kInvalidIpv6);
  }
  // 9. Return address.
  return address;
}

std::string ipv4_serialize(Ipv4Address address) {
  // Four decimal numbers, most significant byte first, joined by ".".
  std::string output;
  output.reserve(15);
  for (int shift = 24; shift >= 0; shift -= 8) {
    output += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) {
      output.push_back('.');
    }
  }
  return output;
}

std::string ipv6_serialize(const Ipv6Address& address) {
  // 2. Let compress be an index to the first IPv6 piece in the first longest sequences of
  //    address's IPv6 pieces that are 0; null if there is no sequence longer than 1.
  std::optional<std::size_t> compress;
  std::size_t longest = 1;
  for (std::size_t i = 0; i < address.size();) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < address.size() && address[end] == 0) {
      ++end;
    }
    if (end - i > longest) {
      longest = end - i;
      compress = i;
    }
    i = end;
  }
  // 3. Let ignore0 be false.
  std::string output;
  bool ignore0 = false;
  // 4. For each pieceIndex in the range 0 to 7, inclusive:
  for (std::size_t piece_index = 0; piece_index < address.size(); ++piece_index) {
    // 1. If ignore0 is true and address[pieceIndex] is 0, then continue.
    // 2. Otherwise, if ignore0 is true, set ignore0 to false.
    if (ignore0 && address[piece_index] == 0) {
      continue;
    }
    ignore0 = false;
    // 3. If compress is pieceIndex, then: append "::" if pieceIndex is 0 and ":" otherwise, set
    //    ignore0 to true and continue.
    if (compress == piece_index) {
      output += piece_index == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    // 4. Append address[pieceIndex], represented as the shortest possible lowercase hexadecimal
    //    number, to output.
    constexpr std::string_view kHex = "0123456789abcdef";
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (address[piece_index] >> shift) & 0xF;
      if (digit == 0 && leading && shift != 0) {
        continue;
      }
      leading = false;
      output.push_back(kHex[digit]);
    }
    // 5. If pieceIndex is not 7, then append U+003A (:) to output.
    if (piece_index != 7) {
      output.push_back(':');
    }
  }
  return output;
}

}  // namespace larkpost::url
