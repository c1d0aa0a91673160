#pragma once

#include <string>
#include <string_view>

namespace larkpost::services::os {

// `bytes` as UTF-8 with every ill-formed sequence replaced by U+FFFD, one replacement per maximal
// ill-formed subpart (the Unicode Standard's recommended practice).
[[nodiscard]] std::string decode_utf8_lossy(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 throughout.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

}  // namespace larkpost::services::os
