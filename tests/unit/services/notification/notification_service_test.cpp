#include "services/notification/notification_service.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "notification_bus.h"
#include "support/service_call.h"

namespace larkpost::services::notification {
namespace {

using larkpost::testing::call;
using larkpost::testing::error;
using larkpost::testing::ok;

// Points the session bus at a private bus for the life of the fixture.
class NotificationService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
    app_.runtime->ctx.config.product_name = "Larkpost";
    app_.runtime->defer_tasks = true;
  }
  void TearDown() override { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

  void run_tasks() {
    for (auto& task : app_.runtime->deferred) {
      task();
    }
    app_.runtime->deferred.clear();
  }

  testing::PrivateBus bus_;
  larkpost::testing::FakeApp app_;
  std::unique_ptr<larkpost::runtime::Service> service_ = make_notification_service();
};

TEST_F(NotificationService, AnswersNotifyAtOnceAndSendsOnTheTaskRunner) {
  testing::RecordingNotificationServer server(bus_.address());

  auto outcome = call(*service_, app_, "notify", {{"options", {{"title", "New mail"}}}});

  ASSERT_TRUE(outcome.handled);
  EXPECT_EQ(outcome.result(), ok(nullptr));
  EXPECT_EQ(app_.runtime->deferred.size(), 1u);
  EXPECT_TRUE(server.calls().empty()) << "nothing is sent before the task runs";

  run_tasks();
  ASSERT_EQ(server.calls().size(), 1u);
  EXPECT_EQ(server.calls()[0],
            "('service_notification_test', uint32 0, 'service_notification_test', 'New mail', '', "
            "@as [], @a{sv} {}, -1)");
}

TEST_F(NotificationService, EmptyOptionsTakeTheProductName) {
  testing::RecordingNotificationServer server(bus_.address());
  EXPECT_EQ(call(*service_, app_, "notify", {{"options", nlohmann::json::object()}}).result(),
            ok(nullptr));
  run_tasks();
  ASSERT_EQ(server.calls().size(), 1u);
  EXPECT_NE(server.calls()[0].find("'Larkpost'"), std::string::npos) << server.calls()[0];
}

TEST_F(NotificationService, ADownloadNotificationNamesTheFileOnTheTaskRunner) {
  testing::RecordingNotificationServer server(bus_.address());

  notify_download_complete(app_.handle, "Grüße.pdf");

  EXPECT_TRUE(server.calls().empty()) << "nothing is sent before the task runs";
  run_tasks();
  ASSERT_EQ(server.calls().size(), 1u);
  EXPECT_EQ(server.calls()[0],
            "('service_notification_test', uint32 0, 'service_notification_test', "
            "'Download complete', 'Grüße.pdf', @as [], @a{sv} {}, -1)");
}

TEST_F(NotificationService, AnswersNullEvenWithoutANotificationServer) {
  EXPECT_EQ(call(*service_, app_, "notify", {{"options", {{"title", "x"}}}}).result(), ok(nullptr));
  run_tasks();
}

TEST_F(NotificationService, RejectsBadOptionsBeforeSendingAnything) {
  struct Case {
    nlohmann::json payload;
    std::string message;
  };
  const Case cases[] = {
      {nlohmann::json::object(), "command notify missing required key options"},
      {{{"options", nullptr}}, "command notify missing required key options"},
      {{{"options", "text"}},
       "invalid args `options` for command `notify`: expected an object, found string"},
      {{{"options", {{"title", 5}}}},
       "invalid args `options` for command `notify`: member `title`: expected a string, found "
       "number"},
      {{{"options", {{"silent", "yes"}}}},
       "invalid args `options` for command `notify`: member `silent`: expected a boolean, found "
       "string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(*service_, app_, "notify", c.payload).result(), error(c.message)) << c.payload;
  }
  EXPECT_EQ(app_.runtime->spawned, 0);
}

TEST_F(NotificationService, GrantsPermissionAndKnowsNoOtherCommand) {
  EXPECT_EQ(call(*service_, app_, "is_permission_granted").result(), ok(true));
  EXPECT_EQ(call(*service_, app_, "request_permission").result(), ok("granted"));
  for (const char* command :
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
        "get_pending", "list_channels", "permission_state", "register_action_types",
        "register_listener", "remove_active", "show"}) {
    auto outcome = call(*service_, app_, command);
    EXPECT_FALSE(outcome.handled) << command;
    EXPECT_FALSE(outcome.answer) << command;
  }
}

TEST_F(NotificationService, CarriesTheNotificationPageScript) {
  EXPECT_EQ(service_->name(), "notification");
  EXPECT_NE(service_->page_script().find("plugin:notification|is_permission_granted"),
            std::string::npos);
}

}  // namespace
}  // namespace larkpost::services::notification
