#include "core/support/semver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larkpost::support {
namespace {

Version must_parse(std::string_view text) {
  auto version = parse_version(text);
  EXPECT_TRUE(version) << text << ": " << (version ? "" : version.error());
  return version.value_or(Version{});
}

TEST(Semver, ParsesAndWritesCanonicalText) {
  for (const std::string text : {"0.1.0", "1.2.3-alpha.1", "1.2.3-0.a-b.9", "1.0.0+build.007",
                                 "1.0.0-rc.1+sha.5114f85", "18446744073709551615.0.0"}) {
    EXPECT_EQ(to_string(must_parse(text)), text);
  }
  const Version v = must_parse("1.2.3-beta.2+exp.sha");
  EXPECT_EQ(v.major, 1u);
  EXPECT_EQ(v.minor, 2u);
  EXPECT_EQ(v.patch, 3u);
  EXPECT_EQ(v.pre_release, (std::vector<std::string>{"beta", "2"}));
  EXPECT_EQ(v.build, (std::vector<std::string>{"exp", "sha"}));
}

TEST(Semver, RejectsWhatTheGrammarForbids) {
  struct Case {
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {"", "empty string, expected a semver version"},
      {"0.2", "unexpected end of input after minor version number"},
      {"v1.0.0", "unexpected character 'v' while parsing major version number"},
      {"01.0.0", "invalid leading zero in major version number"},
      {"1.0.0-01", "invalid leading zero in pre-release identifier"},
      {"1.0.0-", "empty identifier segment in pre-release"},
      {"1.0.0-a..b", "empty identifier segment in pre-release"},
      {"1.0.0+", "empty identifier segment in build metadata"},
      {"1.0.0 ", "unexpected character ' ' after patch version number"},
      {"1.0.0+a_b", "unexpected character '_' in build metadata"},
      {"18446744073709551616.0.0", "value of major version number exceeds 64 bits"},
  };
  for (const auto& c : cases) {
    const auto version = parse_version(c.input);
    ASSERT_FALSE(version) << c.input;
    EXPECT_EQ(version.error(), c.message) << c.input;
  }
}

TEST(Semver, OrdersByPrecedenceThenBuildMetadata) {
  // Each version is lower than the next.
  const std::vector<std::string> ascending = {
      "0.1.0-alpha",  "0.1.0-alpha.1", "0.1.0-alpha.beta", "0.1.0-beta",
      "0.1.0-beta.2", "0.1.0-beta.11", "0.1.0-rc.1",       "0.1.0",
      "0.1.0+1",      "0.1.0+01",      "0.1.0+2",          "0.1.0+10",
      "0.1.0+10.1",   "0.1.0+a",       "0.1.0+b",          "0.1.1",
      "0.2.0",        "0.10.0",        "1.0.0-0",          "1.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    const Version lower = must_parse(ascending[i]);
    const Version higher = must_parse(ascending[i + 1]);
    EXPECT_LT(lower, higher) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(higher, lower) << ascending[i + 1] << " > " << ascending[i];
  }
  EXPECT_EQ(must_parse("1.0.0+1") <=> must_parse("1.0.0+1"), std::strong_ordering::equal);
  EXPECT_EQ(compare_precedence(must_parse("1.0.0+1"), must_parse("1.0.0+2")),
            std::strong_ordering::equal);
}

}  // namespace
}  // namespace larkpost::support
