#pragma once

#include <string>
#include <string_view>

// UTF-8 read as the Encoding Standard's decoder reads it: an ill-formed sequence is replaced by one
// U+FFFD per maximal ill-formed subpart (the Unicode Standard's recommended practice), and
// surrogates and overlong forms are ill-formed.

namespace larkpost::support {

[[nodiscard]] bool is_well_formed_utf8(std::string_view input);
// A copy of `input` with every maximal ill-formed subpart replaced by U+FFFD.
[[nodiscard]] std::string to_well_formed_utf8(std::string_view input);
// The code points of `input`, each maximal ill-formed subpart read as U+FFFD.
[[nodiscard]] std::u32string to_code_points(std::string_view input);
// `code_points` in UTF-8, a surrogate or a value beyond U+10FFFF written as U+FFFD.
[[nodiscard]] std::string to_utf8(std::u32string_view code_points);

}  // namespace larkpost::support
