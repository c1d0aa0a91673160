#pragma once

#include <cstddef>
#include <expected>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace larkpost::update {

// A JSON text read into a value, together with what the value forgets: the top-level object's
// members with their repeats, and the members that repeat a name. Move-only: the repeats are
// kept by the identity of the objects of `value`, which a copy would not share.
struct JsonDocument {
  JsonDocument() = default;
  JsonDocument(JsonDocument&&) noexcept = default;
  JsonDocument& operator=(JsonDocument&&) noexcept = default;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  // Objects keep their members in document order. Where an object repeats a member name, the
  // member stays where it first appeared and the value written last stands.
  nlohmann::ordered_json value;
  // The top-level object's members in document order, repeats included, each as its place among
  // the object's members; empty when the text is not an object.
  std::vector<std::size_t> top_level_order;

  // Whether `object`, an object within `value`, repeats the member `name`.
  [[nodiscard]] bool repeats(const nlohmann::ordered_json& object, std::string_view name) const;

 private:
  friend class DocumentBuilder;
  // (the object's members, as stored in `value`, member name) for every repeated name.
  std::set<std::pair<const void*, std::string>> repeated_members_;
};

// Reads a whole JSON text (RFC 8259, UTF-8) in time and memory linear in its length. Fails with
// the reader's message, such as "parse error at line 1, column 1: syntax error while parsing value
// - invalid literal; last read: 'n'", with "JSON nests deeper than {max_depth} levels" where
// arrays and objects nest deeper than `max_depth`, and with "Out of memory".
[[nodiscard]] std::expected<JsonDocument, std::string> parse_json_document(std::string_view text,
                                                                           std::size_t max_depth);

}  // namespace larkpost::update
