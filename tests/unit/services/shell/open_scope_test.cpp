#include "services/shell/open_scope.h"

#include <gtest/gtest.h>

#include <string>

#include "services/shell/program_names.h"

namespace larkpost::services::shell {
namespace {

TEST(OpenScope, AcceptsOnlyWebMailAndTelephoneTargets) {
  struct Case {
    std::string target;
    bool accepted;
  };
  const Case cases[] = {
      {"https://mail.larkpost.app/inbox", true},
      {"http://example.org", true},
      {"mailto:ab", true},
      {"tel:+123", false},
      {"tel:12", true},
      {"https://\xC3\xBC"
       "b",
       true},                       // ü is a word character
      {"https://\xD9\xA3x", true},  // so is ARABIC-INDIC DIGIT THREE
      {"https://_x", true},
      {"https://ab\n", true},  // "b" is the character after the word
      {"https://a\nb", false},
      {"https://a\n", false},
      {"https://a\r", false},
      {"https://a\rb", false},
      {"mailto:a", false},
      {"http://", false},
      {"https://", false},
      {"https://-x", false},
      {"HTTPS://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {" https://example.org", false},
      {"ftp://example.org", false},
      {"https://\xFF\xFEzz", false},  // not UTF-8
      {"", false},
  };
  for (const Case& c : cases) {
    auto result = check_open_scope(c.target);
    EXPECT_EQ(result.has_value(), c.accepted) << "target: " << c.target;
    if (!result) {
      EXPECT_EQ(result.error(),
                "Scoped command argument at position 0 was found, but failed regex validation "
                "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+");
    }
  }
}

TEST(ProgramForName, IgnoresCaseAndRejectsUnknownNames) {
  struct Case {
    std::string name;
    std::string program;
  };
  const Case known[] = {
      {"Firefox", "firefox"},      {"xdg-open", "xdg-open"},
      {"chrome", "google-chrome"}, {"Google Chrome", "google-chrome"},
      {"CHROMIUM", "chromium"},    {"gio", "gio"},
      {"wslview", "wslview"},      {"kde-open", "kde-open"},
  };
  for (const Case& c : known) {
    EXPECT_EQ(program_for_name(c.name), c.program) << c.name;
  }
  EXPECT_EQ(program_for_name("sh"), std::unexpected(std::string("unknown program sh")));
  EXPECT_EQ(program_for_name("google-chrome"),
            std::unexpected(std::string("unknown program google-chrome")));
  EXPECT_EQ(program_for_name(""), std::unexpected(std::string("unknown program ")));
}

}  // namespace
}  // namespace larkpost::services::shell
