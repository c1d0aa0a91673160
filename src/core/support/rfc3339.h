#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace larkpost::support {

// A point in time as written in RFC 3339: the local date and time plus the UTC offset it was
// written with. Fields hold the values as written; nothing is normalised to UTC.
struct DateTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;  // 60 only for a leap second
  std::uint32_t nanosecond = 0;
  int offset_minutes = 0;  // east of UTC; "Z" is 0

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Parses an RFC 3339 "date-time" (section 5.6): "YYYY-MM-DDTHH:MM:SS", optional fractional
// seconds (digits beyond nanoseconds are dropped), then "Z" or "+HH:MM"/"-HH:MM". "T" and "Z" may
// be lower case. The day must exist in its month.
[[nodiscard]] std::expected<DateTime, std::string> parse_rfc3339(std::string_view text);

// Writes the RFC 3339 form: fractional seconds only when non-zero and without trailing zeros,
// offset 0 as "Z". Fails when a field is out of the range RFC 3339 can write (for example a year
// outside 0000-9999).
[[nodiscard]] std::expected<std::string, std::string> format_rfc3339(const DateTime& value);

}  // namespace larkpost::support
