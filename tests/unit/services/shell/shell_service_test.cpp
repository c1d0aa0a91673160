#include "services/shell/shell_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/launcher_recorder.h"
#include "support/service_call.h"
#include "support/temp_dir.h"

namespace larkpost::services::shell {
namespace {

using larkpost::testing::call;
using larkpost::testing::error;
using larkpost::testing::install_recording_launcher;
using larkpost::testing::ok;
using larkpost::testing::recorded_arguments;
using larkpost::testing::TempDir;
using Args = std::vector<std::string>;

const std::string kScopeMessage =
    "Scoped command argument at position 0 was found, but failed regex validation "
    "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+";

class ShellService : public ::testing::Test {
 protected:
  std::unique_ptr<larkpost::runtime::Service> service(bool under_wsl = false) const {
    return make_shell_service({bin_.path().string(), [under_wsl] { return under_wsl; }});
  }
  bool recorded(const std::string& launcher) const {
    return std::filesystem::exists(bin_.path() / (launcher + ".args"));
  }

  TempDir bin_;
  larkpost::testing::FakeApp app_;
};

TEST_F(ShellService, OpensATargetWithTheDesktopLauncher) {
  install_recording_launcher(bin_, "xdg-open");
  auto outcome = call(*service(), app_, "open", {{"path", "https://mail.larkpost.app/inbox"}});
  ASSERT_TRUE(outcome.handled);
  EXPECT_EQ(outcome.result(), ok(nullptr));
  EXPECT_EQ(recorded_arguments(bin_, "xdg-open"), Args{"https://mail.larkpost.app/inbox"});
}

TEST_F(ShellService, StartsTheProgramNamedByWith) {
  install_recording_launcher(bin_, "firefox");
  install_recording_launcher(bin_, "xdg-open");
  EXPECT_EQ(call(*service(), app_, "open", {{"path", "tel:0301234"}, {"with", "Firefox"}}).result(),
            ok(nullptr));
  EXPECT_EQ(recorded_arguments(bin_, "firefox"), Args{"tel:0301234"});
  EXPECT_FALSE(recorded("xdg-open"));
}

TEST_F(ShellService, RejectsWithoutStartingAnything) {
  install_recording_launcher(bin_, "xdg-open");
  struct Case {
    nlohmann::json payload;
    std::string message;
  };
  const Case cases[] = {
      {nlohmann::json::object(), "command open missing required key path"},
      {{{"path", "file:///etc/passwd"}}, kScopeMessage},
      {{{"path", "javascript:alert(1)"}}, kScopeMessage},
      {{{"path", "http://"}}, kScopeMessage},
      {{{"path", "https://a.b"}, {"with", "netscape"}},
       "invalid args `with` for command `open`: unknown program netscape"},
      // The arguments are decoded before the target is checked.
      {{{"path", "file:///etc/passwd"}, {"with", "sh"}},
       "invalid args `with` for command `open`: unknown program sh"},
      {{{"path", "https://a.b"}, {"with", 1}},
       "invalid args `with` for command `open`: [json.exception.type_error.302] type must be "
       "string, but is number"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(*service(), app_, "open", c.payload).result(), error(c.message)) << c.payload;
  }
  EXPECT_FALSE(recorded("xdg-open"));
}

TEST_F(ShellService, ReportsTheErrorOfTheLastLauncherTried) {
  EXPECT_EQ(call(*service(), app_, "open", {{"path", "https://a.b"}}).result(),
            error("No such file or directory"));
  EXPECT_EQ(call(*service(), app_, "open", {{"path", "https://a.b"}, {"with", "chrome"}}).result(),
            error("No such file or directory"));
}

TEST_F(ShellService, PrefersWslviewUnderWsl) {
  install_recording_launcher(bin_, "wslview");
  install_recording_launcher(bin_, "xdg-open");
  EXPECT_EQ(call(*service(true), app_, "open", {{"path", "mailto:ada@example.org"}}).result(),
            ok(nullptr));
  EXPECT_EQ(recorded_arguments(bin_, "wslview"), Args{"mailto:ada@example.org"});
  EXPECT_FALSE(recorded("xdg-open"));
}

// A target is data for the launcher, never a command line: shell syntax in it arrives verbatim as
// one argument and runs nothing.
TEST_F(ShellService, HandsShellSyntaxToTheLauncherVerbatim) {
  install_recording_launcher(bin_, "xdg-open");
  const std::string marker = (bin_.path() / "x").string();
  const std::string target =
      "https://a.b/$(touch " + marker + ");rm -rf `touch " + marker + "` * | touch " + marker;

  EXPECT_EQ(call(*service(), app_, "open", {{"path", target}}).result(), ok(nullptr));

  EXPECT_EQ(recorded_arguments(bin_, "xdg-open"), Args{target});
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// The scope lets a NUL byte through, but an argument cannot carry one: cutting the target there
// would open something other than what was checked.
TEST_F(ShellService, RefusesATargetHoldingANulByte) {
  install_recording_launcher(bin_, "xdg-open");
  const std::string target("https://a.b/\0--version", 22);
  EXPECT_EQ(call(*service(), app_, "open", {{"path", target}}).result(), error("Invalid argument"));
  EXPECT_FALSE(recorded("xdg-open"));
}

TEST_F(ShellService, OffersNoProcessCommands) {
  install_recording_launcher(bin_, "xdg-open");
  for (const char* command : {"execute", "spawn", "kill", "stdin_write"}) {
    auto outcome =
        call(*service(), app_, command, {{"program", "xdg-open"}, {"args", {"https://a.b"}}});
    EXPECT_FALSE(outcome.handled) << command;
    EXPECT_FALSE(outcome.answer) << command;
  }
  EXPECT_FALSE(recorded("xdg-open"));
}

TEST_F(ShellService, CarriesTheLinkInterceptionScript) {
  EXPECT_EQ(service()->name(), "shell");
  EXPECT_NE(service()->page_script().find("plugin:shell|open"), std::string::npos);
}

}  // namespace
}  // namespace larkpost::services::shell
