/*
 * Turns one label into Punycode and back. The basic code points are written first, then one
 * variable-length integer for each code point to insert, which codes both its value and its
 * position. Encoder and decoder keep the same state: n is the code point value reached so far, and
 * bias sets the digit thresholds. Both must pass threshold and adapt matching arguments after
 * every insertion, or the digits that follow decode differently.
 */
#include "core/url/punycode.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace larkpost::url {

namespace {

// https://www.rfc-editor.org/rfc/rfc3492#section-5
constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr char kDelimiter = '-';
constexpr std::uint32_t kMaxInt = std::numeric_limits<std::uint32_t>::max();
constexpr char32_t kLastCodePoint = 0x10FFFF;

// https://www.rfc-editor.org/rfc/rfc3492#section-6.1
std::uint32_t adapt(std::uint32_t delta, std::uint32_t num_points, bool first_time) {
  // The first delta is usually large, as it covers the jump from n = 128 to the first non-basic
  // code point, so it is damped far more than later ones.
  delta = first_time ? delta / kDamp : delta / 2;
  delta += delta / num_points;
  std::uint32_t k = 0;
  // The limit is 455, and each division by 35 moves the bias on by one digit position, 36.
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// The threshold of the digit at position k of a variable-length integer.
std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
  // With bias 72, k = 36 and k = 72 give 1 and k = 108 gives 26. Testing this first also keeps the
  // unsigned k - bias below from wrapping.
  if (k <= bias) {
    return kTMin;
  }
  return k >= bias + kTMax ? kTMax : k - bias;
}

// Digits 0 to 25 are a to z and 26 to 35 are 0 to 9. Only lower case is written, though
// decode_digit takes both cases.
char encode_digit(std::uint32_t digit) {
  return static_cast<char>(digit < 26 ? 'a' + digit : '0' + (digit - 26));
}

std::optional<std::uint32_t> decode_digit(char c) {
  if (c >= '0' && c <= '9') {
    return static_cast<std::uint32_t>(c - '0' + 26);
  }
  if (c >= 'a' && c <= 'z') {
    return static_cast<std::uint32_t>(c - 'a');
  }
  if (c >= 'A' && c <= 'Z') {
    return static_cast<std::uint32_t>(c - 'A');
  }
  return std::nullopt;
}

bool is_basic(char32_t code_point) {
  return code_point < 0x80;
}

}  // namespace

// https://www.rfc-editor.org/rfc/rfc3492#section-6.3
std::optional<std::string> punycode_encode(std::u32string_view input) {
  std::uint32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  std::string output;
  for (const char32_t code_point : input) {
    if (is_basic(code_point)) {
      output.push_back(static_cast<char>(code_point));
    }
  }
  const auto b = static_cast<std::uint32_t>(output.size());
  std::uint32_t h = b;
  if (b > 0) {
    output.push_back(kDelimiter);
  }
  // h counts the code points already written. Each pass handles every occurrence of the smallest
  // one left, so values go out in ascending order.
  while (h < input.size()) {
    // The smallest code point of the input that is at least n.
    std::uint32_t m = kMaxInt;
    for (const char32_t code_point : input) {
      if (code_point >= n) {
        m = std::min<std::uint32_t>(m, code_point);
      }
    }
    // Dividing the room left tests the product and the sum before either can wrap.
    if (m - n > (kMaxInt - delta) / (h + 1)) {
      return std::nullopt;
    }
    delta += (m - n) * (h + 1);
    n = m;
    for (const char32_t code_point : input) {
      // Each smaller code point is already in the decoder's output, so it is one more position to
      // skip. A delta of 0 after the increment means it wrapped.
      if (code_point < n && ++delta == 0) {
        return std::nullopt;
      }
      if (code_point == n) {
        // For "bücher", delta is (252 - 128) * 6 + 1 = 745. The digits come out as 10, 21 and 0,
        // giving "bcher-kva".
        std::uint32_t q = delta;
        for (std::uint32_t k = kBase;; k += kBase) {
          const std::uint32_t t = threshold(k, bias);
          if (q < t) {
            break;
          }
          output.push_back(encode_digit(t + (q - t) % (kBase - t)));
          q = (q - t) / (kBase - t);
        }
        output.push_back(encode_digit(q));
        bias = adapt(delta, h + 1, h == b);
        delta = 0;
        ++h;
      }
    }
    ++delta;
    ++n;
  }
  return output;
}

// https://www.rfc-editor.org/rfc/rfc3492#section-6.2
std::optional<std::u32string> punycode_decode(std::string_view input) {
  std::uint32_t n = kInitialN;
  std::uint32_t i = 0;
  std::uint32_t bias = kInitialBias;
  std::u32string output;
  // Consume all code points before the last delimiter (if there is one) and copy them to output,
  // fail on any non-basic code point; if more than zero code points were consumed then consume
  // one more (which will be the last delimiter).
  const std::size_t last_delimiter = input.rfind(kDelimiter);
  std::size_t in = 0;
  // A delimiter at index 0 is not consumed here, so it reaches decode_digit and fails.
  if (last_delimiter != std::string_view::npos && last_delimiter > 0) {
    for (; in < last_delimiter; ++in) {
      if (!is_basic(static_cast<unsigned char>(input[in]))) {
        return std::nullopt;
      }
      output.push_back(static_cast<unsigned char>(input[in]));
    }
    ++in;
  }
  while (in < input.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      // The input ended in the middle of an integer, whose last digit must be below its threshold.
      if (in >= input.size()) {
        return std::nullopt;
      }
      const std::optional<std::uint32_t> digit = decode_digit(input[in++]);
      if (!digit || *digit > (kMaxInt - i) / w) {
        return std::nullopt;
      }
      i += *digit * w;
      const std::uint32_t t = threshold(k, bias);
      if (*digit < t) {
        break;
      }
      if (w > kMaxInt / (kBase - t)) {
        return std::nullopt;
      }
      w *= kBase - t;
    }
    const auto length = static_cast<std::uint32_t>(output.size() + 1);
    bias = adapt(i - old_i, length, old_i == 0);
    // i runs through all insertion positions for n, then those for n + 1, and so on. The quotient
    // therefore advances n and the remainder is the position: 745 with length 6 gives n = 128 +
    // 124 = 252 at index 1.
    if (i / length > kMaxInt - n) {
      return std::nullopt;
    }
    n += i / length;
    i %= length;
    if (is_basic(n) || n > kLastCodePoint) {
      return std::nullopt;
    }
    output.insert(output.begin() + i, static_cast<char32_t>(n));
    // The next insertion is counted from just after this one.
    ++i;
  }
  return output;
}

}  // namespace larkpost::url
