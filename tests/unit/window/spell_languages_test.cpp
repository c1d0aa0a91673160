#include "core/window/spell_languages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/temp_dir.h"

namespace larkpost::window {
namespace {

namespace fs = std::filesystem;

// A root with the system's dictionaries for en_US and de_AT, and a home whose user has one of
// their own for fr_FR.
class SpellLanguages : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"usr/share/hunspell/en_US.dic", "usr/share/hunspell/de_AT.dic",
                             "home/.config/enchant/hunspell/fr_FR.dic"}) {
      dir_.write(file, "1\nword\n");
    }
  }

  larkpost::testing::TempDir dir_;
  const fs::path root_ = dir_.path();
};

TEST_F(SpellLanguages, TakesTheLocaleVariablesThatHaveADictionary) {
  struct Case {
    std::map<std::string, std::string, std::less<>> env;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{{"LANG", "de_AT.UTF-8"}}, {"de_AT"}},
      {{{"LANG", "de_AT@euro"}}, {"de_AT"}},
      {{{"LANGUAGE", "fr_FR:de_AT"}, {"LC_ALL", "en_US.UTF-8"}}, {"fr_FR", "de_AT", "en_US"}},
      {{{"LC_ALL", "de_AT.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_US.UTF-8"}},
       {"de_AT", "fr_FR", "en_US"}},
      {{{"LANGUAGE", "de_AT:de_AT"}, {"LANG", "de_AT.UTF-8"}}, {"de_AT"}},
      // No dictionary: skipped, and the fallback takes over when nothing is left.
      {{{"LANGUAGE", "pt_BR:de_AT"}}, {"de_AT"}},
      {{{"LC_ALL", "xx_YY.UTF-8"}, {"LC_MESSAGES", "de_AT@euro"}}, {"de_AT"}},
      {{{"LANG", "pt_BR.UTF-8"}}, {"en_US"}},
      {{{"LANG", "sr_RS@latin"}}, {"en_US"}},
      {{{"LC_ALL", "C.UTF-8"}}, {"en_US"}},
      {{{"LANGUAGE", ""}, {"LANG", ""}}, {"en_US"}},
      {{}, {"en_US"}},
      // An empty LANGUAGE part names nothing.
      {{{"LANGUAGE", ":de_AT"}}, {"de_AT"}},
  };
  for (const Case& c : cases) {
    const support::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
      if (name == "HOME") {
        return (root_ / "home").string();
      }
      auto found = c.env.find(name);
      return found == c.env.end() ? std::nullopt : std::optional(found->second);
    };
    std::string described;
    for (const auto& [name, value] : c.env) {
      described += name + "=" + value + " ";
    }
    EXPECT_EQ(spell_checking_languages(env, root_), c.expected) << described;
  }
}

TEST_F(SpellLanguages, FindsTheUsersOwnDictionariesUnderTheirConfigurationDirectory) {
  fs::rename(root_ / "home/.config", root_ / "config");
  struct Case {
    std::optional<std::string> xdg_config_home;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {(root_ / "config").string(), {"fr_FR", "de_AT"}},
      // A relative XDG_CONFIG_HOME counts for nothing; HOME/.config is gone now.
      {"config", {"de_AT"}},
      {std::nullopt, {"de_AT"}},
  };
  for (const Case& c : cases) {
    const support::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
      if (name == "XDG_CONFIG_HOME") {
        return c.xdg_config_home;
      }
      if (name == "HOME") {
        return (root_ / "home").string();
      }
      return name == "LANGUAGE" ? std::optional<std::string>("fr_FR:de_AT") : std::nullopt;
    };
    EXPECT_EQ(spell_checking_languages(env, root_), c.expected)
        << c.xdg_config_home.value_or("(unset)");
  }
}

TEST_F(SpellLanguages, FallsBackToEnUsEvenWithoutItsDictionary) {
  fs::remove(root_ / "usr/share/hunspell/en_US.dic");
  const support::EnvLookup env = [](std::string_view name) -> std::optional<std::string> {
    return name == "LANG" ? std::optional<std::string>("pt_BR.UTF-8") : std::nullopt;
  };
  EXPECT_EQ(spell_checking_languages(env, root_), std::vector<std::string>{"en_US"});
}

}  // namespace
}  // namespace larkpost::window
