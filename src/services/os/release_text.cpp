/*
 * Cuts words and values out of text as views, without copying, so results stay valid only as long
 * as the caller's text. Two helpers measure the whitespace character that starts or ends at a
 * position; the trimming functions step over whole characters with them, and the word and key
 * lookups build on those.
 */
#include "services/os/release_text.h"

#include <array>

namespace larkpost::services::os {

namespace {

// The White_Space characters outside ASCII, in UTF-8.
constexpr std::array<std::string_view, 19> kNonAsciiWhitespace{
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
    "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// Byte length of the whitespace character starting at `at`, or 0 when there is none.
std::size_t whitespace_at(std::string_view text, std::size_t at) {
  const char c = text[at];
  // Bytes from 0x80 up fail this test whether char is signed or not, so they go on to the table.
  // The caller keeps `at` below the text's size.
  if (c == ' ' || (c >= '\t' && c <= '\r')) {
    return 1;
  }
  std::string_view rest = text.substr(at);
  for (std::string_view space : kNonAsciiWhitespace) {
    if (rest.starts_with(space)) {
      return space.size();
    }
  }
  return 0;
}

// Byte length of the whitespace character ending at `end`, or 0 when there is none.
std::size_t whitespace_before(std::string_view text, std::size_t end) {
  for (std::size_t length : {1, 2, 3}) {
    // The match must fill exactly the bytes up to `end`: for " x", length 2 finds the space, but
    // the result 1 shows that it ends earlier, so x is not trimmed.
    if (length <= end && whitespace_at(text, end - length) == length) {
      return length;
    }
  }
  return 0;
}

std::string_view trim_start(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t length = whitespace_at(text, at);
    if (length == 0) {
      break;
    }
    at += length;
  }
  return text.substr(at);
}

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t length = whitespace_before(text, end);
    if (length == 0) {
      break;
    }
    end -= length;
  }
  return text.substr(0, end);
}

}  // namespace

std::string_view trim_whitespace(std::string_view text) {
  return trim_end(trim_start(text));
}

std::optional<std::string_view> word_after(std::string_view text, std::string_view prefix) {
  std::size_t found = text.find(prefix);
  if (found == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = trim_start(text.substr(found + prefix.size()));
  std::size_t end = 0;
  while (end < rest.size() && whitespace_at(rest, end) == 0) {
    // Stepping by single bytes is enough, because every table entry begins with a lead byte and
    // cannot match inside another character.
    ++end;
  }
  return rest.substr(0, end);
}

std::optional<std::string_view> version_word_after(std::string_view text, std::string_view prefix) {
  std::optional<std::string_view> word = word_after(text, prefix);
  // An empty word passes this test and is returned as it is; "22.04" passes too, while "22." gives
  // nullopt.
  if (word && (word->starts_with('.') || word->ends_with('.'))) {
    return std::nullopt;
  }
  return word;
}

std::optional<std::string_view> key_value(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    std::size_t line_end = text.find('\n');
    std::string_view line = text.substr(0, line_end);
    // Requiring "=" right after the key keeps VERSION from matching a VERSION_ID line.
    if (line.starts_with(key) && line.substr(key.size()).starts_with('=')) {
      std::string_view value = line.substr(key.size() + 1);
      // Quotes and whitespace may interleave at either end ("  \"22.04\" "), so peel both together.
      while (!value.empty()) {
        std::string_view trimmed = trim_whitespace(value);
        if (trimmed.starts_with('"')) {
          trimmed.remove_prefix(1);
        }
        if (trimmed.ends_with('"')) {
          trimmed.remove_suffix(1);
        }
        // Equal sizes mean this pass removed nothing. For the text above, the first pass leaves
        // 22.04 and the second ends the loop. A lone quote is removed just once, since the suffix
        // test sees the already shortened view.
        if (trimmed.size() == value.size()) {
          break;
        }
        value = trimmed;
      }
      return value;
    }
    if (line_end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(line_end + 1);
  }
  return std::nullopt;
}

}  // namespace larkpost::services::os
