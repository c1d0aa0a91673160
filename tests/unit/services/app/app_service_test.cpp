#include "services/app/app_service.h"

#include <gtest/gtest.h>

#include "core/runtime/runtime.h"
#include "core/support/semver.h"
#include "support/service_call.h"

namespace larkpost::services::app {
namespace {

using testing::call;

class AppServiceTest : public ::testing::Test {
 protected:
  AppServiceTest() {
    auto& config = app.runtime->ctx.config;
    config.identifier = "com.brisklane.larkpost";
    config.product_name = "Larkpost";
    config.version = "1.4.2";
  }

  larkpost::testing::FakeApp app;
  std::unique_ptr<runtime::Service> service = make_app_service();
};

TEST_F(AppServiceTest, AnswersTheRecordTheShellAndThePackage) {
  const struct {
    std::string command;
    nlohmann::json expected;
  } cases[] = {
      {"name", "Larkpost"},
      {"version", "1.4.2"},
      {"identifier", "com.brisklane.larkpost"},
      // An executable whose marker no packager has patched reads "DEB" (bundle_type_test.cpp
      // patches it).
      {"bundle_type", "deb"},
      {"supports_multiple_windows", false},
  };
  for (const auto& c : cases) {
    auto outcome = call(*service, app, c.command);
    ASSERT_TRUE(outcome.handled) << c.command;
    ASSERT_TRUE(outcome.ok()) << c.command;
    EXPECT_EQ(outcome.json(), c.expected) << c.command;
  }
}

// Pages compare the shell's version with the versions their features need, so it must be a whole
// Semantic Versioning text, and its major version is the one the user agent names ("Perch 2").
TEST_F(AppServiceTest, AnswersTheShellsVersionAsASemanticVersionOfMajorVersion2) {
  auto outcome = call(*service, app, "shell_version");
  ASSERT_TRUE(outcome.ok());
  ASSERT_TRUE(outcome.json().is_string());
  const auto version = support::parse_version(outcome.json().get<std::string>());
  ASSERT_TRUE(version.has_value()) << outcome.json();
  EXPECT_EQ(version->major, 2u);
}

TEST_F(AppServiceTest, ListenerCommandsCheckTheirArguments) {
  EXPECT_EQ(call(*service, app, "register_listener",
                 {{"event", "back"}, {"handler", "larkpost-channel:7"}})
                .json(),
            nullptr);
  EXPECT_EQ(call(*service, app, "remove_listener", {{"event", "back"}, {"channelId", 7}}).json(),
            nullptr);

  EXPECT_EQ(call(*service, app, "register_listener", {{"handler", "larkpost-channel:7"}}).error(),
            "command register_listener missing required key event");
  EXPECT_EQ(call(*service, app, "register_listener", {{"event", "back"}}).error(),
            "command register_listener missing required key handler");
  EXPECT_TRUE(call(*service, app, "register_listener", {{"event", "back"}, {"handler", "x"}})
                  .error()
                  .starts_with("invalid args `handler` for command `register_listener`: "));
  EXPECT_EQ(call(*service, app, "remove_listener", {{"event", "back"}}).error(),
            "command remove_listener missing required key channelId");
  EXPECT_EQ(
      call(*service, app, "remove_listener", {{"event", "back"}, {"channelId", 1.5}}).error(),
      "invalid args `channelId` for command `remove_listener`: expected a whole number from 0 to "
      "4294967295, found 1.5");
}

TEST_F(AppServiceTest, LeavesOtherCommandsToTheBridge) {
  EXPECT_EQ(service->name(), "app");
  EXPECT_FALSE(call(*service, app, "hide").handled);
}

}  // namespace
}  // namespace larkpost::services::app
