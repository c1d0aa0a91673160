#pragma once

#include <string>
#include <string_view>

namespace larkpost::url {

// https://www.unicode.org/reports/tr15/#Norm_Forms
// Normalization Form C: canonical decomposition, canonical ordering, then canonical composition,
// with the data of the Unicode version of the IDNA tables.
[[nodiscard]] std::u32string to_nfc(std::u32string_view input);

}  // namespace larkpost::url
