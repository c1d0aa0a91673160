/*
 * Converts between RFC 3339 text and DateTime, checking field ranges in both directions. Parsing
 * runs one Reader straight through the text without testing each step, because a Reader that has
 * failed keeps its first error and ignores later reads. Range checks on the date and time come
 * after the whole text has been read, so a malformed character is reported before an impossible
 * month. Formatting checks every field first and then builds the text in pieces: date and time,
 * fraction, offset.
 */
#include "core/support/rfc3339.h"

#include <cstdio>

namespace larkpost::support {

namespace {

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table directly, so callers must have checked that it is 1 to 12.
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Reads the text left to right; the first failure is kept and later reads do nothing.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  int digits(int count, std::string_view what) {
    int value = 0;
    // The position moves only past accepted digits, and an earlier failure stops the loop before
    // it reads anything, giving 0.
    for (int i = 0; i < count && ok(); ++i, ++pos_) {
      if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') {
        fail("invalid " + std::string(what) + ": expected " + std::to_string(count) + " digits");
        return 0;
      }
      value = value * 10 + (text_[pos_] - '0');
    }
    return value;
  }

  void literal(std::string_view accepted, std::string_view where) {
    if (ok() && accept(accepted) == '\0') {
      // Only the first accepted character is named, so a missing "T" or "t" is reported as 'T'.
      fail("expected '" + std::string(accepted.substr(0, 1)) + "' " + std::string(where));
    }
  }

  // Consumes one character if it is one of `accepted` and returns it; otherwise returns '\0'.
  char accept(std::string_view accepted) {
    if (ok() && pos_ < text_.size() && accepted.find(text_[pos_]) != std::string_view::npos) {
      return text_[pos_++];
    }
    return '\0';
  }

  // Fractional-second digits as nanoseconds; digits past the ninth are read and dropped.
  std::uint32_t fraction() {
    std::uint32_t value = 0;
    std::uint32_t scale = 100'000'000;
    const std::size_t first = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      // The first digit counts 100,000,000, so ".25" gives 200,000,000 + 50,000,000. After nine
      // digits the scale has reached 0 and further digits add nothing, which keeps the value at or
      // below 999,999,999.
      value += static_cast<std::uint32_t>(text_[pos_] - '0') * scale;
      scale /= 10;
      ++pos_;
    }
    if (pos_ == first) {
      fail("invalid fractional seconds: expected a digit");
    }
    return value;
  }

  void range(int value, int low, int high, std::string_view what) {
    if (ok() && (value < low || value > high)) {
      fail(std::string(what) + " out of range");
    }
  }

  void fail(std::string message) {
    // An empty error text means success, so each message must be non-empty.
    if (ok()) {
      error_ = std::move(message);
    }
  }

  bool ok() const { return error_.empty(); }
  bool at_end() const { return pos_ == text_.size(); }
  const std::string& error() const { return error_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

std::expected<DateTime, std::string> parse_rfc3339(std::string_view text) {
  Reader in(text);
  DateTime out;
  out.year = in.digits(4, "year");
  in.literal("-", "after the year");
  out.month = in.digits(2, "month");
  in.literal("-", "after the month");
  out.day = in.digits(2, "day");
  in.literal("Tt", "between date and time");
  out.hour = in.digits(2, "hour");
  in.literal(":", "after the hour");
  out.minute = in.digits(2, "minute");
  in.literal(":", "after the minute");
  out.second = in.digits(2, "second");
  if (in.accept(".") != '\0') {
    out.nanosecond = in.fraction();
  }
  if (in.accept("Zz") != '\0') {
    out.offset_minutes = 0;
  } else if (const char sign_char = in.accept("+-"); sign_char != '\0') {
    const int sign = sign_char == '-' ? -1 : 1;
    const int hours = in.digits(2, "offset hour");
    in.literal(":", "in the offset");
    const int minutes = in.digits(2, "offset minute");
    in.range(hours, 0, 23, "offset hour");
    in.range(minutes, 0, 59, "offset minute");
    // "-05:30" becomes -(5 * 60 + 30) = -330. The sign covers the minutes as well as the hours.
    // "-00:00" gives 0, which format_rfc3339 writes as "Z".
    out.offset_minutes = sign * (hours * 60 + minutes);
  } else {
    // A reader that failed earlier also lands here, since accept() then matches nothing; fail()
    // leaves the earlier error in place.
    in.fail("expected 'Z' or a UTC offset");
  }
  if (in.ok() && !in.at_end()) {
    in.fail("unexpected trailing characters");
  }
  in.range(out.month, 1, 12, "month");
  // The month must have passed its check before it is used to look up the day limit, or it would
  // index outside the table.
  if (in.ok()) {
    in.range(out.day, 1, days_in_month(out.year, out.month), "day");
  }
  in.range(out.hour, 0, 23, "hour");
  in.range(out.minute, 0, 59, "minute");
  in.range(out.second, 0, 60, "second");
  if (!in.ok()) {
    return std::unexpected(in.error());
  }
  return out;
}

std::expected<std::string, std::string> format_rfc3339(const DateTime& value) {
  const int offset = value.offset_minutes < 0 ? -value.offset_minutes : value.offset_minutes;
  // The order of the tests matters: the month is checked before days_in_month uses it, and ||
  // stops at the first failure.
  if (value.year < 0 || value.year > 9999 || value.month < 1 || value.month > 12 || value.day < 1 ||
      value.day > days_in_month(value.year, value.month) || value.hour < 0 || value.hour > 23 ||
      value.minute < 0 || value.minute > 59 || value.second < 0 || value.second > 60 ||
      value.nanosecond > 999'999'999 || offset > 23 * 60 + 59) {
    return std::unexpected(std::string("date-time out of the range RFC 3339 can represent"));
  }
  // Every field was range-checked above, so the longest text fits: 19 + 10 + 6 characters.
  char buffer[40];
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", value.year,
                             value.month, value.day, value.hour, value.minute, value.second);
  std::string out(buffer, static_cast<std::size_t>(length));
  if (value.nanosecond != 0) {
    length = std::snprintf(buffer, sizeof buffer, ".%09u", static_cast<unsigned>(value.nanosecond));
    std::string fraction(buffer, static_cast<std::size_t>(length));
    // Nine digits are written first so that leading zeros survive: 5,000,000 gives ".005000000",
    // then ".005". The value is not 0 here, so at least one digit stays after the dot.
    fraction.erase(fraction.find_last_not_of('0') + 1);
    out += fraction;
  }
  if (value.offset_minutes == 0) {
    out += 'Z';
  } else {
    // The sign is taken from the original value because offset is its magnitude: -330 gives
    // "-05:30".
    length = std::snprintf(buffer, sizeof buffer, "%c%02d:%02d",
                           value.offset_minutes < 0 ? '-' : '+', offset / 60, offset % 60);
    out.append(buffer, static_cast<std::size_t>(length));
  }
  return out;
}

}  // namespace larkpost::support
