#include "core/update/manifest.h"

#include <array>
#include <set>
#include <string_view>

#include "core/url/url.h"

namespace larkpost::update {

namespace {

using json = nlohmann::ordered_json;

std::string_view type_word(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "boolean";
    case json::value_t::string:
      return "string";
    case json::value_t::array:
      return "array";
    case json::value_t::object:
      return "object";
    default:
      return "number";
  }
}

std::unexpected<std::string> invalid_type(const json& value, std::string_view wanted) {
  return std::unexpected("invalid type: " + std::string(type_word(value)) + ", expected " +
                         std::string(wanted));
}

std::unexpected<std::string> missing_field(std::string_view name) {
  return std::unexpected("missing field `" + std::string(name) + "`");
}

std::unexpected<std::string> duplicate_field(std::string_view name) {
  return std::unexpected("duplicate field `" + std::string(name) + "`");
}

std::expected<std::string, std::string> read_string(const json& value) {
  if (!value.is_string()) {
    return invalid_type(value, "a string");
  }
  return value.get<std::string>();
}

std::expected<std::optional<std::string>, std::string> read_optional_string(const json& value) {
  // Null is a success without a value; a number or an object is still an error.
  if (value.is_null()) {
    return std::nullopt;
  }
  return read_string(value);
}

std::expected<support::Version, std::string> read_version(const json& value) {
  auto text = read_string(value);
  if (!text) {
    return std::unexpected(text.error());
  }
  // "v1.2.3" becomes "1.2.3". A text of nothing but "v"s makes the search return npos, which min()
  // cuts to the full length, so parse_version() gets an empty text.
  std::string_view version = *text;
  // Release tags are often written "v1.2.3"; every leading "v" goes.
  version.remove_prefix(std::min(version.find_first_not_of('v'), version.size()));
  return support::parse_version(version);
}

std::expected<std::optional<support::DateTime>, std::string> read_pub_date(const json& value) {
  auto text = read_optional_string(value);
  if (!text) {
    return std::unexpected(text.error());
  }
  if (!*text) {
    return std::nullopt;
  }
  auto date = support::parse_rfc3339(**text);
  if (!date) {
    return std::unexpected("invalid value for `pub_date`: " + date.error());
  }
  return *date;
}

std::expected<std::string, std::string> read_url(const json& value) {
  auto text = read_string(value);
  if (!text) {
    return std::unexpected(text.error());
  }
  auto url = url::parse(*text);
  if (!url) {
    return std::unexpected(url.error());
  }
  // The result comes from the parsed URL, not from the text as it stood in the manifest.
  return url->href();
}

std::expected<std::optional<std::string>, std::string> read_optional_url(const json& value) {
  if (value.is_null()) {
    return std::nullopt;
  }
  return read_url(value);
}

std::expected<PlatformEntry, std::string> read_platform_entry(const JsonDocument& document,
                                                              const json& value) {
  if (!value.is_object()) {
    return invalid_type(value, "a platform entry object");
  }
  for (const std::string_view name : {"url", "signature"}) {
    if (document.repeats(value, name)) {
      return duplicate_field(name);
    }
  }
  PlatformEntry entry;
  if (const auto url = value.find("url"); url != value.end()) {
    auto read = read_url(*url);
    if (!read) {
      return std::unexpected(read.error());
    }
    entry.url = std::move(*read);
  } else {
    return missing_field("url");
  }
  if (const auto signature = value.find("signature"); signature != value.end()) {
    auto read = read_string(*signature);
    if (!read) {
      return std::unexpected(read.error());
    }
    entry.signature = std::move(*read);
  } else {
    return missing_field("signature");
  }
  return entry;
}

std::expected<std::optional<Platforms>, std::string> read_platforms(const JsonDocument& document,
                                                                    const json& value) {
  if (value.is_null()) {
    return std::nullopt;
  }
  if (!value.is_object()) {
    return invalid_type(value, "a map of platform keys to platform entries");
  }
  Platforms platforms;
  for (const auto& [key, entry_value] : value.items()) {
    auto entry = read_platform_entry(document, entry_value);
    if (!entry) {
      return std::unexpected(entry.error());
    }
    platforms.emplace(key, std::move(*entry));
  }
  return platforms;
}

// The members as read, before the form is decided.
struct Members {
  std::optional<support::Version> version;
  // For the members from here on, null and absent look alike. A null version fails in
  // read_string() instead.
  std::optional<std::string> notes;
  std::optional<support::DateTime> pub_date;
  std::optional<Platforms> platforms;
  std::optional<std::string> url;
  std::optional<std::string> signature;
};

// The enumerators serve as indexes into the words in field_word(), so the two orders must match.
enum class Field { version, notes, pub_date, platforms, url, signature };

std::optional<Field> field_named(std::string_view name) {
  // "name" is another spelling of the version, so an object with both is refused as a duplicate
  // `version`.
  if (name == "version" || name == "name")
    return Field::version;
  if (name == "notes")
    return Field::notes;
  if (name == "pub_date")
    return Field::pub_date;
  if (name == "platforms")
    return Field::platforms;
  if (name == "url")
    return Field::url;
  if (name == "signature")
    return Field::signature;
  return std::nullopt;
}

std::string_view field_word(Field field) {
  static constexpr std::array<std::string_view, 6> kWords = {"version",   "notes", "pub_date",
                                                             "platforms", "url",   "signature"};
  return kWords[static_cast<std::size_t>(field)];
}

// Reads one member into `members`.
std::expected<void, std::string> read_member(const JsonDocument& document, Field field,
                                             const json& value, Members& members) {
  const auto store = [](auto& slot, auto read) -> std::expected<void, std::string> {
    if (!read) {
      return std::unexpected(read.error());
    }
    slot = std::move(*read);
    return {};
  };
  switch (field) {
    case Field::version:
      return store(members.version, read_version(value));
    case Field::notes:
      return store(members.notes, read_optional_string(value));
    case Field::pub_date:
      return store(members.pub_date, read_pub_date(value));
    case Field::platforms:
      return store(members.platforms, read_platforms(document, value));
    case Field::url:
      return store(members.url, read_optional_url(value));
    case Field::signature:
      return store(members.signature, read_optional_string(value));
  }
  return {};
}

std::expected<Members, std::string> read_object(const JsonDocument& document) {
  Members members;
  std::set<Field> seen;
  const auto& object = document.value.get_ref<const json::object_t&>();
  for (const std::size_t place : document.top_level_order) {
    // The object's operator[] takes a name; the member is found by its place instead.
    const auto& [name, value] = object.begin()[static_cast<std::ptrdiff_t>(place)];
    const auto field = field_named(name);
    if (!field) {
      continue;
    }
    if (!seen.insert(*field).second) {
      return duplicate_field(field_word(*field));
    }
    if (auto read = read_member(document, *field, value, members); !read) {
      return std::unexpected(read.error());
    }
  }
  return members;
}

std::expected<Members, std::string> read_array(const JsonDocument& document) {
  constexpr std::array kOrder = {Field::version,   Field::notes, Field::pub_date,
                                 Field::platforms, Field::url,   Field::signature};
  const json& array = document.value;
  if (array.size() != kOrder.size()) {
    return std::unexpected("invalid length " + std::to_string(array.size()) +
                           ", expected an array of 6 elements");
  }
  Members members;
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    if (auto read = read_member(document, kOrder[i], array[i], members); !read) {
      return std::unexpected(read.error());
    }
  }
  return members;
}

}  // namespace

std::expected<Manifest, std::string> read_manifest(const JsonDocument& document) {
  const json& value = document.value;
  std::expected<Members, std::string> members =
      value.is_object()  ? read_object(document)
      : value.is_array() ? read_array(document)
                         : invalid_type(value, "an update manifest object or array");
  if (!members) {
    return std::unexpected(members.error());
  }
  // Reached in the object form when neither `version` nor `name` is given; in the array form a
  // null version has already failed as an invalid type.
  if (!members->version) {
    return missing_field("version");
  }
  Manifest manifest{std::move(*members->version), std::move(members->notes), members->pub_date, {}};
  // A platform map wins over a top-level url and signature. Those have been read all the same, so
  // an invalid url has failed by now even though it would not be used.
  if (members->platforms) {
    manifest.downloads = std::move(*members->platforms);
    return manifest;
  }
  // Without a map both are required; null counts as not set, and a missing url is reported first.
  if (!members->url) {
    return std::unexpected(std::string("the `url` field was not set on the updater response"));
  }
  if (!members->signature) {
    return std::unexpected(
        std::string("the `signature` field was not set on the updater response"));
  }
  manifest.downloads = PlatformEntry{std::move(*members->url), std::move(*members->signature)};
  return manifest;
}

}  // namespace larkpost::update
