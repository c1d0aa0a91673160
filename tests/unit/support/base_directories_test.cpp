#include "core/support/base_directories.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <map>
#include <string>

namespace larkpost::support {
namespace {

EnvLookup table(std::map<std::string, std::string, std::less<>> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
}

TEST(BaseDirectories, AVariableCountsOnlyWhenAbsoluteElseTheDefaultUnderHome) {
  struct Case {
    UserDirectory directory;
    std::map<std::string, std::string, std::less<>> env;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {UserDirectory::cache, {{"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}}, "/c"},
      {UserDirectory::cache, {{"HOME", "/h"}}, "/h/.cache"},
      {UserDirectory::cache, {{"XDG_CACHE_HOME", ""}, {"HOME", "/h"}}, "/h/.cache"},
      {UserDirectory::cache, {{"XDG_CACHE_HOME", "c"}, {"HOME", "/h"}}, "/h/.cache"},
      {UserDirectory::config, {{"HOME", "/h"}}, "/h/.config"},
      {UserDirectory::data, {{"HOME", "/h"}}, "/h/.local/share"},
      {UserDirectory::state, {{"HOME", "/h"}}, "/h/.local/state"},
      {UserDirectory::state, {{"XDG_STATE_HOME", "/s"}}, "/s"},
      // The variable of one directory never stands in for another's.
      {UserDirectory::config, {{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}}, "/h/.config"},
      {UserDirectory::config, {{"XDG_CONFIG_HOME", "rel"}}, std::nullopt},
      {UserDirectory::config, {{"HOME", "relative"}}, std::nullopt},
      {UserDirectory::config, {{"HOME", ""}}, std::nullopt},
      {UserDirectory::data, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(user_directory(c.directory, table(c.env)), c.expected)
        << static_cast<int>(c.directory) << " with " << c.env.size() << " variables";
  }
}

TEST(BaseDirectories, HomeAndRuntimeDirectoryHaveNoDefault) {
  EXPECT_EQ(home_directory(table({{"HOME", "/h"}})), "/h");
  EXPECT_EQ(home_directory(table({{"HOME", "h"}})), std::nullopt);
  EXPECT_EQ(runtime_directory(table({{"XDG_RUNTIME_DIR", "/run/user/7"}, {"HOME", "/h"}})),
            "/run/user/7");
  EXPECT_EQ(runtime_directory(table({{"XDG_RUNTIME_DIR", "run"}, {"HOME", "/h"}})), std::nullopt);
  EXPECT_EQ(runtime_directory(table({{"HOME", "/h"}})), std::nullopt);
}

TEST(BaseDirectories, TheAccountsHomeStandsInOnlyForAHomeThatIsNotAbsolute) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string account_home = account->pw_dir;
  for (const char* home : {"", "relative"}) {
    const EnvLookup env = with_account_home(table({{"HOME", home}, {"XDG_CACHE_HOME", "/c"}}));
    EXPECT_EQ(env("HOME"), account_home) << home;
    EXPECT_EQ(env("XDG_CACHE_HOME"), "/c");
    EXPECT_EQ(user_directory(UserDirectory::config, env), account_home + "/.config");
  }
  EXPECT_EQ(with_account_home(table({}))("HOME"), account_home);
  EXPECT_EQ(with_account_home(table({{"HOME", "/h"}}))("HOME"), "/h");
}

}  // namespace
}  // namespace larkpost::support
