#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace larkpost::shell {

// `value` as JSON that is also safe inside script text: non-ASCII characters (U+2028 and U+2029
// among them) as escapes, and "</" as "<\/" so it never reads as the end of a script element.
// Objects keep the order of their members.
[[nodiscard]] std::string script_literal(const nlohmann::ordered_json& value);

}  // namespace larkpost::shell
