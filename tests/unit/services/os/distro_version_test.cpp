#include "services/os/distro_version.h"

#include <gtest/gtest.h>

#include <string>

namespace larkpost::services::os {
namespace {

TEST(ParseVersionText, GivesTheFourForms) {
  struct Case {
    std::string text;
    DistroVersion expected;
  };
  const Case cases[] = {
      {"", UnknownVersion{}},
      {"22.04", NumericVersion{22, 4, 0}},
      {"7", NumericVersion{7, 0, 0}},
      {"1.2.3", NumericVersion{1, 2, 3}},
      {"1.", NumericVersion{1, 0, 0}},
      {"1.2.3.", NumericVersion{1, 2, 3}},
      {" 7 \n", NumericVersion{7, 0, 0}},
      {"+1.+2", NumericVersion{1, 2, 0}},
      {"18446744073709551615", NumericVersion{18446744073709551615u, 0, 0}},
      {"18446744073709551616", OtherVersion{"18446744073709551616"}},
      {"12.1.3.4", OtherVersion{"12.1.3.4"}},
      {"1..2", OtherVersion{"1..2"}},
      {"1.2..", OtherVersion{"1.2.."}},
      {".", OtherVersion{"."}},
      {"-1", OtherVersion{"-1"}},
      {"++1", OtherVersion{"++1"}},
      {"1a", OtherVersion{"1a"}},
      {" 1 .2", OtherVersion{" 1 .2"}},
      {"  ", OtherVersion{"  "}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_version_text(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

TEST(RenderVersion, WritesEachForm) {
  EXPECT_EQ(render_version(UnknownVersion{}), "Unknown");
  EXPECT_EQ(render_version(RollingVersion{}), "Rolling Release");
  EXPECT_EQ(render_version(NumericVersion{22, 4, 0}), "22.4.0");
  EXPECT_EQ(render_version(OtherVersion{" buster/sid"}), " buster/sid");
}

}  // namespace
}  // namespace larkpost::services::os
