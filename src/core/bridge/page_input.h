#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace larkpost::bridge {

// What a page may hand the application in one call, over either route. The largest legitimate
// call (a notification with an inline image) is far below the size; the depth leaves the
// services' own arguments, a few levels each, ample room while no parser, printer or destructor
// that walks the value can be driven to the bottom of its stack.
inline constexpr std::size_t kMaxPageInputBytes = 16 * 1024 * 1024;
inline constexpr std::size_t kMaxPageJsonDepth = 128;

// "{what} is larger than 16 MiB" and "{what} is nested deeper than 128 levels".
[[nodiscard]] std::string too_large_error(std::string_view what);
[[nodiscard]] std::string too_deep_error(std::string_view what);

enum class PageJsonFault { invalid, too_deep };

// Parses JSON text from a page, refusing text nested deeper than kMaxPageJsonDepth before any of
// it is parsed. The caller has checked the size.
[[nodiscard]] std::expected<nlohmann::json, PageJsonFault> parse_page_json(std::string_view text);

}  // namespace larkpost::bridge
