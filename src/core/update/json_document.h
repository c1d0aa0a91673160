#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace larkpost::update {

// A JSON text read into a value, together with what the value forgets: the top-level object's
// members with their repeats, and the members that repeat a name.
struct JsonDocument {
  // Objects keep their members in document order. Where an object repeats a member name, the
  // member stays where it first appeared and the value written last stands.
  nlohmann::ordered_json value;
  // The member names of the top-level object in document order, repeats included; empty when the
  // text is not an object.
  std::vector<std::string> top_level_members;
  // (location of the object, member name) for every member that repeats a name earlier in the
  // same object, in document order.
  std::vector<std::pair<nlohmann::json::json_pointer, std::string>> repeated_members;

  [[nodiscard]] bool repeats(const nlohmann::json::json_pointer& object,
                             std::string_view name) const;
};

// Reads a whole JSON text (RFC 8259, UTF-8). Fails with the reader's message, such as "parse error
// at line 1, column 1: syntax error while parsing value - invalid literal; last read: 'n'".
[[nodiscard]] std::expected<JsonDocument, std::string> parse_json_document(std::string_view text);

}  // namespace larkpost::update
