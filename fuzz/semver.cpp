// Versions: a version that parses prints as text that parses to an equal version, and printing
// that again gives the same text.

#include <cstddef>
#include <cstdint>

#include "check.h"
#include "core/support/semver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace support = larkpost::support;

  const auto version = support::parse_version(larkpost::fuzz::text_of(data, size));
  if (!version) {
    return 0;
  }
  const std::string text = support::to_string(*version);
  const auto again = support::parse_version(text);
  require(again.has_value(), "a printed version parses");
  require(*again == *version, "a printed version parses to an equal one");
  require((*again <=> *version) == std::strong_ordering::equal, "equal versions order as equal");
  require(support::compare_precedence(*again, *version) == std::strong_ordering::equal,
          "equal versions have equal precedence");
  require(support::to_string(*again) == text, "printing is stable");
  return 0;
}
