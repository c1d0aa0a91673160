#pragma once

#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace larkpost::services::deep_link {

// The URL schemes whose links the link service keeps, read from its section of the
// configuration record: "desktop" holds one object or a list of objects, each with a "schemes"
// list. A missing section or key means no scheme; other keys ("mobile" among them) are ignored.
// A known key of the wrong type gives an error naming the key.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> link_schemes(
    const nlohmann::json* section);

}  // namespace larkpost::services::deep_link
