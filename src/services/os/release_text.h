#pragma once

#include <optional>
#include <string_view>

// Reading values out of `lsb_release -a` output and release files. Whitespace means Unicode
// White_Space; the texts are UTF-8.
namespace larkpost::services::os {

// `text` without leading and trailing whitespace.
[[nodiscard]] std::string_view trim_whitespace(std::string_view text);

// The word after the first occurrence of `prefix`: whitespace after the prefix is skipped and the
// word runs up to the next whitespace character (it may be empty). nullopt when `text` does not
// contain `prefix`.
[[nodiscard]] std::optional<std::string_view> word_after(std::string_view text,
                                                         std::string_view prefix);

// word_after, except that a word beginning or ending with "." is no version word: nullopt.
[[nodiscard]] std::optional<std::string_view> version_word_after(std::string_view text,
                                                                 std::string_view prefix);

// The value of `key` in a KEY=value file: the rest of the first line that starts with `key` and
// "=", with leading and trailing whitespace and double quotes trimmed. nullopt without such a line.
[[nodiscard]] std::optional<std::string_view> key_value(std::string_view text,
                                                        std::string_view key);

}  // namespace larkpost::services::os
