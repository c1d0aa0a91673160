#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/url/unicode_tables.h"

// Look-ups of single code points in the Unicode tables of IDNA processing. Any char32_t is
// accepted; one past U+10FFFF reads as U+10FFFF does (unassigned, so disallowed).

namespace larkpost::url {

using unicode_tables::BidiClass;
using unicode_tables::IdnaStatus;
using unicode_tables::JoiningType;

struct IdnaMapping {
  IdnaStatus status;
  // The code points a mapped code point maps to; empty for any other status.
  std::u32string_view mapping;
};

// The code point's row of the IDNA Mapping Table.
[[nodiscard]] IdnaMapping idna_mapping(char32_t code_point);
[[nodiscard]] BidiClass bidi_class(char32_t code_point);
[[nodiscard]] JoiningType joining_type(char32_t code_point);
[[nodiscard]] std::uint8_t canonical_combining_class(char32_t code_point);
// General_Category=Mark.
[[nodiscard]] bool is_mark(char32_t code_point);
// The full canonical decomposition, empty when the code point has none or is a Hangul syllable.
[[nodiscard]] std::u32string_view canonical_decomposition(char32_t code_point);
// The primary composite whose canonical decomposition is `first` `second`, Hangul aside.
[[nodiscard]] std::optional<char32_t> primary_composite(char32_t first, char32_t second);

}  // namespace larkpost::url
