#include "services/shell/open_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/shell/program_names.h"
#include "support/launcher_recorder.h"
#include "support/temp_dir.h"

namespace larkpost::services::shell {
namespace {

using larkpost::testing::install_recording_launcher;
using larkpost::testing::recorded_arguments;
using larkpost::testing::TempDir;
using Args = std::vector<std::string>;

OpenEnvironment environment(const TempDir& bin, bool under_wsl = false) {
  return {bin.path().string(), [under_wsl] { return under_wsl; }};
}

TEST(OpenTarget, StartsTheFirstLauncherThatIsInstalled) {
  struct Case {
    std::string name;
    std::vector<std::string> installed;
    bool under_wsl;
    std::string launcher;
    Args arguments;
  };
  const std::string target = "https://mail.larkpost.app/inbox?q=a b";
  const Case cases[] = {
      {"XdgOpen", {"xdg-open", "gio", "kde-open"}, false, "xdg-open", {target}},
      {"GioWithOpenVerb", {"gio", "gnome-open", "kde-open"}, false, "gio", {"open", target}},
      {"GnomeOpen", {"gnome-open", "kde-open"}, false, "gnome-open", {target}},
      {"KdeOpen", {"kde-open"}, false, "kde-open", {target}},
      {"WslviewOnlyUnderWsl", {"wslview", "xdg-open"}, false, "xdg-open", {target}},
      {"WslviewFirstUnderWsl", {"wslview", "xdg-open"}, true, "wslview", {target}},
  };
  for (const Case& c : cases) {
    TempDir bin;
    for (const std::string& launcher : c.installed) {
      install_recording_launcher(bin, launcher);
    }
    EXPECT_TRUE(open_target(target, std::nullopt, environment(bin, c.under_wsl))) << c.name;
    EXPECT_EQ(recorded_arguments(bin, c.launcher), c.arguments) << c.name;
    for (const std::string& other : c.installed) {
      if (other != c.launcher) {
        EXPECT_FALSE(std::filesystem::exists(bin.path() / (other + ".args"))) << c.name << other;
      }
    }
  }
}

TEST(OpenTarget, ReportsTheLastLauncherErrorWhenNoneStarts) {
  TempDir bin;
  bin.write("kde-open", "neither a script nor a binary\n", true);
  EXPECT_EQ(open_target("https://a.b", std::nullopt, environment(bin)),
            std::unexpected(std::string("Exec format error")));

  TempDir empty;
  EXPECT_EQ(open_target("https://a.b", std::nullopt, environment(empty, true)),
            std::unexpected(std::string("No such file or directory")));
}

TEST(OpenTarget, StartsOnlyTheNamedProgram) {
  TempDir bin;
  install_recording_launcher(bin, "firefox");
  install_recording_launcher(bin, "xdg-open");
  auto program = program_for_name("Firefox");
  ASSERT_TRUE(program);

  EXPECT_TRUE(open_target("mailto:someone@example.org", *program, environment(bin)));
  EXPECT_EQ(recorded_arguments(bin, "firefox"), Args{"mailto:someone@example.org"});
  EXPECT_FALSE(std::filesystem::exists(bin.path() / "xdg-open.args"));

  EXPECT_EQ(open_target("https://a.b", "chromium", environment(bin)),
            std::unexpected(std::string("No such file or directory")));
}

TEST(OpenTarget, RefusesTargetsOutsideTheScopeBeforeStartingAnything) {
  TempDir bin;
  install_recording_launcher(bin, "xdg-open");
  auto refused = open_target("file:///etc/passwd", std::nullopt, environment(bin));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Scoped command argument at position 0"));
  EXPECT_FALSE(open_target("javascript:alert(1)", "xdg-open", environment(bin)));
  EXPECT_FALSE(std::filesystem::exists(bin.path() / "xdg-open.args"));
}

}  // namespace
}  // namespace larkpost::services::shell
