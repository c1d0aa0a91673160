// The URL parser: whatever the bytes, a URL that parses serialises to an href that parses again
// to the same href. An input with a line feed is also read as "base\ninput", the part before the
// first line feed being the base.

#include <cstddef>
#include <cstdint>

#include "check.h"
#include "core/url/url.h"

namespace {

using larkpost::fuzz::require;
namespace url = larkpost::url;

void check_round_trip(const url::Url& parsed) {
  const std::string href = parsed.href();
  const std::expected<url::Url, std::string> again = url::parse(href);
  require(again.has_value(), "the href of a parsed URL parses");
  require(again->href() == href, "the href of a parsed URL parses to the same href");
  require(again->origin() == parsed.origin(), "the reparsed URL has the same origin");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = larkpost::fuzz::text_of(data, size);
  if (const auto parsed = url::parse(input)) {
    check_round_trip(*parsed);
  }
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) {
    return 0;
  }
  const auto base = url::parse(input.substr(0, newline));
  if (!base) {
    return 0;
  }
  if (const auto parsed = url::parse(input.substr(newline + 1), &*base)) {
    check_round_trip(*parsed);
  }
  return 0;
}
