/*
 * Reads JSON text through a SAX handler that builds the value and, alongside it, records what the
 * value alone would lose. `open_` is a stack of the containers being filled: key() notes a name,
 * and the next value or container goes into the innermost one under that name. Handlers return
 * true to go on; parse_error() returns false, which ends sax_parse() and leaves the message in
 * `error_`.
 */
#include "core/update/json_document.h"

namespace larkpost::update {

namespace {

using json = nlohmann::ordered_json;

// Builds the value from the reader's events while noting member order and repeated names. The
// reader works without recursion, so deep nesting cannot exhaust the stack.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(JsonDocument& document) : document_(document) {}

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(json::number_integer_t value) { return place(value); }
  bool number_unsigned(json::number_unsigned_t value) { return place(value); }
  bool number_float(json::number_float_t value, const json::string_t&) { return place(value); }
  bool string(json::string_t& value) { return place(std::move(value)); }
  bool binary(json::binary_t& value) { return place(json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(json::string_t& name) {
    Open& object = open_.back();
    // Checked before the value is placed, so a hit means an earlier member of this object. For
    // {"a":1,"b":2,"a":3} the top-level names become a, b, a, one repeat is recorded, and `value`
    // ends as a = 3, b = 2.
    if (object.value->contains(name)) {
      document_.repeated_members.emplace_back(object.location, name);
    }
    // One open container means the root, and since it has keys it is an object.
    if (open_.size() == 1) {
      document_.top_level_members.push_back(name);
    }
    pending_key_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    error_ = error.what();
    // The reader's messages start with an identifier in brackets that says nothing to a reader.
    if (const auto end = error_.find("] "); error_.starts_with('[') && end != std::string::npos) {
      error_.erase(0, end + 2);
    }
    return false;
  }

  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  struct Open {
    // Points into the parent container. It stays valid because a parent gains no members while one
    // of its children is open, so its storage does not move.
    json* value;
    json::json_pointer location;
  };

  // Puts a value where the reader is: the root, the next array element or the pending member.
  json* put(json value, json::json_pointer& location) {
    if (open_.empty()) {
      document_.value = std::move(value);
      return &document_.value;
    }
    Open& parent = open_.back();
    if (parent.value->is_array()) {
      // Taken before push_back(), when size() is the index of the new element.
      location = parent.location / parent.value->size();
      parent.value->push_back(std::move(value));
      return &parent.value->back();
    }
    location = parent.location / pending_key_;
    json& member = (*parent.value)[pending_key_];
    member = std::move(value);
    return &member;
  }

  bool place(json value) {
    json::json_pointer location;
    put(std::move(value), location);
    return true;
  }

  bool open(json container) {
    json::json_pointer location;
    // The container is placed empty and filled through the returned pointer by the events that
    // follow.
    json* placed = put(std::move(container), location);
    open_.push_back({placed, std::move(location)});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  JsonDocument& document_;
  std::vector<Open> open_;
  std::string pending_key_;
  std::string error_;
};

}  // namespace

bool JsonDocument::repeats(const nlohmann::json::json_pointer& object,
                           std::string_view name) const {
  for (const auto& [location, repeated] : repeated_members) {
    if (location == object && repeated == name) {
      return true;
    }
  }
  return false;
}

std::expected<JsonDocument, std::string> parse_json_document(std::string_view text) {
  JsonDocument document;
  DocumentBuilder builder(document);
  if (!json::sax_parse(text.begin(), text.end(), &builder)) {
    return std::unexpected(builder.error());
  }
  return document;
}

}  // namespace larkpost::update
