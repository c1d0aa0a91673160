#pragma once

#include <string>
#include <string_view>

namespace larkpost::assets {

// The text that HTML files of the frontend directory carry where the service origin belongs:
// inside a double-quoted JavaScript string literal, or a double-quoted attribute value.
inline constexpr std::string_view kOriginPlaceholder = "@LARKPOST_SERVICE_ORIGIN@";

// `page` with every placeholder replaced by `origin`, escaped so that whatever `origin` holds it
// stays the content of one double-quoted JavaScript (JSON) string inside a <script> element, and
// of one double-quoted attribute value: backslashes, control characters, U+2028 and U+2029
// become escapes, and so do '"' and "<", which in an attribute then read as text rather than
// ending it. An origin, which holds none of them, is the same in both.
[[nodiscard]] std::string substitute_origin(std::string_view page, std::string_view origin);

}  // namespace larkpost::assets
