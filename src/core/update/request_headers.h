#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/update/http_client.h"

namespace larkpost::update {

// `headers` with `name: value` appended, unless it already has a header of that name (names
// compare without regard to ASCII case).
[[nodiscard]] HeaderList with_default_header(HeaderList headers, std::string_view name,
                                             std::string_view value);

// The headers of a page's [name, value] pairs, each checked ("invalid HTTP header name", "failed
// to parse header value"). With Repeats::replace a later pair replaces the value of an earlier one
// of the same name; with Repeats::keep every pair is sent.
enum class Repeats { replace, keep };
[[nodiscard]] std::expected<HeaderList, std::string> headers_from_pairs(
    const std::vector<std::pair<std::string, std::string>>& pairs, Repeats repeats);

}  // namespace larkpost::update
