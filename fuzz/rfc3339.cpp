// RFC 3339 dates: a date that parses prints as text that parses to an equal date, and printing
// that again gives the same text.

#include <cstddef>
#include <cstdint>

#include "check.h"
#include "core/support/rfc3339.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace support = larkpost::support;

  const auto date = support::parse_rfc3339(larkpost::fuzz::text_of(data, size));
  if (!date) {
    return 0;
  }
  const auto text = support::format_rfc3339(*date);
  require(text.has_value(), "a parsed date prints");
  const auto again = support::parse_rfc3339(*text);
  require(again.has_value(), "a printed date parses");
  require(*again == *date, "a printed date parses to an equal one");
  require(support::format_rfc3339(*again) == text, "printing is stable");
  return 0;
}
