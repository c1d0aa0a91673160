#pragma once

#include <string>
#include <string_view>

namespace larkpost::assets {

// The text that HTML files of the frontend directory carry, inside a JavaScript string literal,
// where the service origin belongs.
inline constexpr std::string_view kOriginPlaceholder = "@LARKPOST_SERVICE_ORIGIN@";

// `page` with every placeholder replaced by `origin`, escaped so that it stays the content of one
// double-quoted JavaScript (JSON) string inside a <script> element whatever `origin` holds:
// quotes, backslashes, control characters, "<", U+2028 and U+2029 become escapes.
[[nodiscard]] std::string substitute_origin(std::string_view page, std::string_view origin);

}  // namespace larkpost::assets
