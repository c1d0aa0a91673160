#include "core/support/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace larkpost::support {
namespace {

TEST(Utf8, ReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + replacement + "b"},
      {"\xE2\x82", replacement},
      {"\xE2\x82x", replacement + "x"},
      {"\xF0\x80\x80", replacement + replacement + replacement},
      {"\xED\xA0\x80", replacement + replacement + replacement},
      {"\xC0\xAF", replacement + replacement},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_well_formed_utf8(c.bytes), c.expected);
    EXPECT_EQ(is_well_formed_utf8(c.bytes), c.bytes == c.expected);
  }
}

// The last code point of each length and the first of the next, and what cannot be encoded.
TEST(Utf8, EncodesCodePointsAndReplacesWhatIsNoScalarValue) {
  const std::u32string code_points = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF};
  const std::string utf8 = to_utf8(code_points);
  EXPECT_EQ(utf8, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
  EXPECT_EQ(to_code_points(utf8), code_points);
  EXPECT_EQ(to_utf8(U"a\xD800\x110000"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace larkpost::support
