#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "core/support/rfc3339.h"
#include "core/support/semver.h"
#include "core/update/json_document.h"

namespace larkpost::update {

// The largest manifest a check reads, and how deeply its arrays and objects may nest: the format
// itself needs three levels (the manifest, "platforms", a platform entry).
inline constexpr std::size_t kMaxManifestSize = std::size_t{1} << 20;
inline constexpr std::size_t kMaxManifestDepth = 32;

// Where to download a release for one platform, and its signature.
struct PlatformEntry {
  std::string url;  // an absolute URL in its standard serialisation
  std::string signature;

  friend bool operator==(const PlatformEntry&, const PlatformEntry&) = default;
};

// The platform form: platform key → download.
using Platforms = std::map<std::string, PlatformEntry, std::less<>>;

// An update manifest as an endpoint offers it.
struct Manifest {
  support::Version version;
  std::optional<std::string> notes;
  std::optional<support::DateTime> pub_date;
  // The platform form, or the single form's one download for every platform.
  std::variant<Platforms, PlatformEntry> downloads;
};

// Reads a JSON document as an update manifest: an object, or an array of six values taken as
// version, notes, pub_date, platforms, url and signature. Object members are read in document
// order; the first fault decides the message:
//   a member that repeats ("version" and its alias "name" count as one): "duplicate field `{}`";
//   a value of the wrong JSON type: "invalid type: {found}, expected {wanted}";
//   a version that does not parse once every leading "v" is gone: the version parser's message;
//   a publication date that does not parse: "invalid value for `pub_date`: {}";
//   a URL that does not parse as an absolute URL: the URL parser's message;
//   a required member that is absent: "missing field `{}`";
//   single form (no "platforms", or null) without a URL: "the `url` field was not set on the
//   updater response", then without a signature: "the `signature` field was not set on the
//   updater response".
[[nodiscard]] std::expected<Manifest, std::string> read_manifest(const JsonDocument& document);

}  // namespace larkpost::update
