#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// Code point classes of the Infra and URL Standards, for bytes of UTF-8 text (UTF-8 itself is read
// by core/support/utf8.h).

namespace larkpost::url {

// A set of byte values, for classifying the bytes of UTF-8 text. A table of 256 flags rather than
// a bitmap: the parser tests every byte of its input against a set, and one load per byte is what
// keeps that fast.
class ByteSet {
 public:
  [[nodiscard]] static constexpr ByteSet of(std::string_view bytes) {
    return ByteSet().with(bytes);
  }
  [[nodiscard]] static constexpr ByteSet range(unsigned char first, unsigned char last) {
    return ByteSet().with_range(first, last);
  }

  [[nodiscard]] constexpr bool contains(unsigned char byte) const { return members_[byte]; }
  // This set with the given bytes added.
  [[nodiscard]] constexpr ByteSet with(std::string_view bytes) const {
    ByteSet set = *this;
    for (char c : bytes) {
      set.members_[static_cast<unsigned char>(c)] = true;
    }
    return set;
  }
  // This set with the members of `other` added.
  [[nodiscard]] constexpr ByteSet with_all(const ByteSet& other) const {
    ByteSet set = *this;
    for (std::size_t byte = 0; byte < set.members_.size(); ++byte) {
      set.members_[byte] = set.members_[byte] || other.members_[byte];
    }
    return set;
  }
  // This set with the bytes from `first` to `last`, inclusive, added.
  [[nodiscard]] constexpr ByteSet with_range(unsigned char first, unsigned char last) const {
    ByteSet set = *this;
    for (unsigned byte = first; byte <= last; ++byte) {
      set.members_[byte] = true;
    }
    return set;
  }

 private:
  std::array<bool, 256> members_{};
};

// The index of the first byte of `input` at or after `from` that is in `set`, or `input.size()`.
[[nodiscard]] constexpr std::size_t find_first_in(std::string_view input, const ByteSet& set,
                                                  std::size_t from) {
  // 1 or 0 rather than a bool, so that four lookups combine with "|" without branches.
  const auto in_set = [&](std::size_t i) -> unsigned {
    return set.contains(static_cast<unsigned char>(input[i])) ? 1 : 0;
  };
  // Four bytes a step while none of them is in the set: URLs have long runs of bytes that the
  // parser only copies.
  while (from + 4 <= input.size() &&
         !(in_set(from) | in_set(from + 1) | in_set(from + 2) | in_set(from + 3))) {
    from += 4;
  }
  while (from < input.size() && !in_set(from)) {
    ++from;
  }
  return from;
}

// The index of the first byte of `input` at or after `from` that is not in `set`, or
// `input.size()`.
[[nodiscard]] constexpr std::size_t find_first_not_in(std::string_view input, const ByteSet& set,
                                                      std::size_t from) {
  while (from < input.size() && set.contains(static_cast<unsigned char>(input[from]))) {
    ++from;
  }
  return from;
}

[[nodiscard]] constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
[[nodiscard]] constexpr bool is_ascii_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
[[nodiscard]] constexpr bool is_ascii_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
[[nodiscard]] constexpr char to_ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Value of an ASCII hex digit; the caller has checked `is_ascii_hex_digit(c)`.
[[nodiscard]] constexpr int hex_digit_value(char c) {
  if (is_ascii_digit(c)) {
    return c - '0';
  }
  return to_ascii_lower(c) - 'a' + 10;
}

[[nodiscard]] constexpr bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}
[[nodiscard]] constexpr bool is_ascii_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

[[nodiscard]] constexpr bool ascii_case_insensitive_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(a[i]) != to_ascii_lower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace larkpost::url
