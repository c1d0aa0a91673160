#include "core/update/json_document.h"

#include <new>
#include <set>

namespace larkpost::update {

namespace {

using json = nlohmann::ordered_json;

// What identifies an object of the document: its members' storage, which stays where it is when
// the value holding it moves.
const void* identity(const json& object) {
  return &object.get_ref<const json::object_t&>();
}

}  // namespace

// Builds the value from the reader's events while noting member order and repeated names. The
// reader works without recursion, so deep nesting cannot exhaust the stack; each open container
// costs a fixed amount, and each member name is looked up once in an ordered index of its
// object's members, whose worst case, unlike a hash table's, no choice of names can bring about.
class DocumentBuilder {
 public:
  DocumentBuilder(JsonDocument& document, std::size_t max_depth)
      : document_(document), max_depth_(max_depth) {}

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
    if (const auto found = object.places.find(std::string_view(name));
        found != object.places.end()) {
      document_.repeated_members_.emplace(identity(*object.value), name);
      pending_place_ = *found;
    } else {
      pending_place_ = object.value->size();
    }
    if (open_.size() == 1) {
      document_.top_level_order.push_back(pending_place_);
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
  // Orders the places of an object's members by the members' names, read from the object, so
  // the index holds no copy of them.
  struct ByName {
    using is_transparent = void;
    const json::object_t* members;

    [[nodiscard]] std::string_view name(std::size_t place) const {
      // The object's operator[] takes a name; the member is found by its place instead.
      return members->begin()[static_cast<std::ptrdiff_t>(place)].first;
    }
    bool operator()(std::size_t a, std::size_t b) const { return name(a) < name(b); }
    bool operator()(std::size_t a, std::string_view b) const { return name(a) < b; }
    bool operator()(std::string_view a, std::size_t b) const { return a < name(b); }
  };

  struct Open {
    json* value;
    // For an object, its members' places, ordered by name.
    std::set<std::size_t, ByName> places;
  };

  // Puts a value where the reader is: the root, the next array element or the pending member.
  json* put(json value) {
    if (open_.empty()) {
      document_.value = std::move(value);
      return &document_.value;
    }
    json& parent = *open_.back().value;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // The members are appended to the object's storage directly: the object's own insertion
    // looks the name up member by member.
    auto& members = parent.get_ref<json::object_t&>();
    if (pending_place_ == members.size()) {
      json& member = members.emplace_back(std::move(pending_key_), std::move(value)).second;
      open_.back().places.insert(pending_place_);
      return &member;
    }
    json& member = members.begin()[static_cast<std::ptrdiff_t>(pending_place_)].second;
    forget_repeats_within(member);
    member = std::move(value);
    return &member;
  }

  // Forgets the repeats noted for the objects within a value about to be replaced: their storage
  // is freed and may come to hold a later object. A value is replaced at most once, so this
  // stays linear.
  void forget_repeats_within(const json& value) {
    auto& repeats = document_.repeated_members_;
    std::vector<const json*> pending{&value};
    while (!repeats.empty() && !pending.empty()) {
      const json& next = *pending.back();
      pending.pop_back();
      if (next.is_object()) {
        const void* object = identity(next);
        auto first = repeats.lower_bound({object, std::string()});
        auto last = first;
        while (last != repeats.end() && last->first == object) {
          ++last;
        }
        repeats.erase(first, last);
      }
      if (next.is_structured()) {
        for (const json& child : next) {
          pending.push_back(&child);
        }
      }
    }
  }

  bool place(json value) {
    put(std::move(value));
    return true;
  }

  bool open(json container) {
    if (open_.size() == max_depth_) {
      error_ = "JSON nests deeper than " + std::to_string(max_depth_) + " levels";
      return false;
    }
    // A container's place in its parent stays put while it is open: the parent grows only once
    // this container has closed.
    json* placed = put(std::move(container));
    const json::object_t* members =
        placed->is_object() ? &placed->get_ref<const json::object_t&>() : nullptr;
    open_.push_back({placed, std::set<std::size_t, ByName>(ByName{members})});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  JsonDocument& document_;
  std::size_t max_depth_;
  std::vector<Open> open_;
  std::string pending_key_;
  std::size_t pending_place_ = 0;
  std::string error_;
};

bool JsonDocument::repeats(const nlohmann::ordered_json& object, std::string_view name) const {
  return object.is_object() && repeated_members_.contains({identity(object), std::string(name)});
}

std::expected<JsonDocument, std::string> parse_json_document(std::string_view text,
                                                             std::size_t max_depth) {
  try {
    JsonDocument document;
    DocumentBuilder builder(document, max_depth);
    if (!json::sax_parse(text.begin(), text.end(), &builder)) {
      return std::unexpected(builder.error());
    }
    return document;
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::string("Out of memory"));
  } catch (const nlohmann::json::exception& error) {
    // The reader reports its faults through parse_error; this is a last resort.
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace larkpost::update
