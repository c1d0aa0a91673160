#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace larkpost::services::os {

struct UnknownVersion {
  bool operator==(const UnknownVersion&) const = default;
};
struct RollingVersion {
  bool operator==(const RollingVersion&) const = default;
};
struct NumericVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  bool operator==(const NumericVersion&) const = default;
};
// A version that is neither numeric nor rolling, kept as the text it was found as.
struct OtherVersion {
  std::string text;
  bool operator==(const OtherVersion&) const = default;
};

// The distribution's version in one of its four forms.
using DistroVersion = std::variant<UnknownVersion, NumericVersion, RollingVersion, OtherVersion>;

// Parses a version word or value: empty text is unknown; text whose trimmed form splits at "." (a
// trailing "." starting no new piece) into one to three unsigned 64-bit decimal integers, each with
// an optional leading "+", is numeric with missing pieces 0; anything else is the other form
// holding `text` untrimmed.
[[nodiscard]] DistroVersion parse_version_text(std::string_view text);

// "Unknown", "<major>.<minor>.<patch>", "Rolling Release", or the other form's text.
[[nodiscard]] std::string render_version(const DistroVersion& version);

}  // namespace larkpost::services::os
