#include "core/support/rfc3339.h"

#include <gtest/gtest.h>

#include <string>

namespace larkpost::support {
namespace {

TEST(Rfc3339, ParsesOffsetsAndFractions) {
  const auto value = parse_rfc3339("2024-02-29T23:59:58.123456789123-05:30");
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(*value, (DateTime{2024, 2, 29, 23, 59, 58, 123'456'789, -330}));

  const auto utc = parse_rfc3339("1999-12-31t00:00:00z");
  ASSERT_TRUE(utc) << utc.error();
  EXPECT_EQ(*utc, (DateTime{1999, 12, 31, 0, 0, 0, 0, 0}));
}

TEST(Rfc3339, WritesCanonicalForm) {
  struct Case {
    std::string input;
    std::string written;
  };
  const Case cases[] = {
      {"2020-06-01T12:00:00Z", "2020-06-01T12:00:00Z"},
      {"2020-06-01T12:00:00+00:00", "2020-06-01T12:00:00Z"},
      {"2020-06-01T12:00:00.500-00:00", "2020-06-01T12:00:00.5Z"},
      {"2020-06-01T12:00:00.000000001+14:00", "2020-06-01T12:00:00.000000001+14:00"},
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
  };
  for (const auto& c : cases) {
    const auto value = parse_rfc3339(c.input);
    ASSERT_TRUE(value) << c.input << ": " << value.error();
    const auto written = format_rfc3339(*value);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, c.written);
  }
  EXPECT_FALSE(format_rfc3339(DateTime{10000, 1, 1, 0, 0, 0, 0, 0}));
}

TEST(Rfc3339, RejectsMalformedText) {
  struct Case {
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {"2020-06-01", "expected 'T' between date and time"},
      {"2020-06-01T12:00:00", "expected 'Z' or a UTC offset"},
      {"2020-06-01 12:00:00Z", "expected 'T' between date and time"},
      {"2020-6-01T12:00:00Z", "invalid month: expected 2 digits"},
      {"2021-02-29T12:00:00Z", "day out of range"},
      {"2020-13-01T12:00:00Z", "month out of range"},
      {"2020-06-01T24:00:00Z", "hour out of range"},
      {"2020-06-01T12:00:00.Z", "invalid fractional seconds: expected a digit"},
      {"2020-06-01T12:00:00+0100", "expected ':' in the offset"},
      {"2020-06-01T12:00:00+24:00", "offset hour out of range"},
      {"2020-06-01T12:00:00Zjunk", "unexpected trailing characters"},
  };
  for (const auto& c : cases) {
    const auto value = parse_rfc3339(c.input);
    ASSERT_FALSE(value) << c.input;
    EXPECT_EQ(value.error(), c.message) << c.input;
  }
}

}  // namespace
}  // namespace larkpost::support
