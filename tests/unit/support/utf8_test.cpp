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

}  // namespace
}  // namespace larkpost::support
