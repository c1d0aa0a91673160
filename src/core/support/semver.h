#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace larkpost::support {

// A Semantic Versioning 2.0.0 version (https://semver.org/spec/v2.0.0.html).
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated identifiers, in order; empty when the version has none.
  std::vector<std::string> pre_release;
  std::vector<std::string> build;

  // Total order: precedence first (major, minor, patch, then the pre-release identifiers), and
  // where precedence calls two versions equal, the build metadata decides: none is lower than any;
  // identifiers compare in turn, numeric ones by value and, at equal value, fewer leading zeros
  // lower; numeric lower than alphanumeric; alphanumeric by ASCII byte order; a shorter list lower.
  // So 1.0.0+2 > 1.0.0+1 and 1.0.0+1 < 1.0.0+01.
  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) = default;
};

// Parses the whole text strictly: no leading "v", no spaces, no leading zeros in numeric parts
// other than build identifiers, major/minor/patch within 64 bits. The error text names what was
// wrong, e.g. "unexpected end of input while parsing minor version number".
[[nodiscard]] std::expected<Version, std::string> parse_version(std::string_view text);

// The canonical text: "major.minor.patch", then "-" and the pre-release identifiers, then "+" and
// the build identifiers, each list joined with ".".
[[nodiscard]] std::string to_string(const Version& version);

// Semantic Versioning precedence alone: build metadata is ignored.
[[nodiscard]] std::strong_ordering compare_precedence(const Version& a, const Version& b);

}  // namespace larkpost::support
