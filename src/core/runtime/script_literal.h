#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace larkpost::runtime {

// Values from C++ enter script text only as JSON literals made here.

// `value` as JSON that is also safe inside script text: non-ASCII characters (U+2028 and U+2029
// among them) as escapes, bytes that are not UTF-8 as U+FFFD, and "</" as "<\/" so it never
// reads as the end of a script element. Objects keep the order of their members.
[[nodiscard]] std::string script_literal(const nlohmann::ordered_json& value);

// A placeholder of a script template, which stands for a JavaScript expression, and its value.
struct ScriptValue {
  std::string_view placeholder;
  nlohmann::ordered_json value;
};

// `script` with every occurrence of each placeholder replaced by script_literal(value). The
// template is read once from start to end, so a value is never searched for placeholders itself.
[[nodiscard]] std::string fill_script_template(std::string_view script,
                                               std::initializer_list<ScriptValue> values);

}  // namespace larkpost::runtime
