#include "services/os/locale.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace larkpost::services::os {
namespace {

TEST(FirstLocale, TakesTheFirstUsableVariable) {
  struct Case {
    std::map<std::string, std::string, std::less<>> env;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{{"LANGUAGE", "de_DE.UTF-8:fr"}, {"LANG", "en_US.UTF-8"}}, "de-DE"},
      {{{"LANG", "sr_RS@latin"}}, "sr-RS"},
      {{{"LC_ALL", "C.UTF-8"}}, "C"},
      {{}, std::nullopt},
      {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", "pt_BR"}, {"LANG", "en_US"}}, "pt-BR"},
      {{{"LANGUAGE", ":fr"}, {"LANG", "en_US"}}, ""},
      {{{"LC_ALL", "ca_ES@valencia.UTF-8"}}, "ca-ES"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_CA"}}, "fr-CA"},
  };
  for (const Case& c : cases) {
    support::EnvLookup env = [&c](std::string_view name) -> std::optional<std::string> {
      auto found = c.env.find(name);
      return found == c.env.end() ? std::nullopt : std::optional(found->second);
    };
    EXPECT_EQ(first_locale(env), c.expected)
        << "LANGUAGE=" << (c.env.contains("LANGUAGE") ? c.env.at("LANGUAGE") : "(unset)");
  }
}

}  // namespace
}  // namespace larkpost::services::os
