#include "services/notification/notify_sender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/program_path.h"
#include "notification_bus.h"
#include "services/notification/notification_options.h"
#include "support/temp_dir.h"

namespace larkpost::services::notification {
namespace {

using testing::PrivateBus;
using testing::RecordingNotificationServer;

NotifyCall call_for(const nlohmann::json& options) {
  return build_notify_call(decode_notification_options(options).value(),
                           support::running_executable_name(), "Larkpost");
}

class NotifySender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start"; }
  PrivateBus bus_;
};

TEST_F(NotifySender, SendsOneNotifyCallWithExactArgumentTypes) {
  RecordingNotificationServer server(bus_.address());
  struct Case {
    nlohmann::json options;
    std::string arguments;
  };
  const Case cases[] = {
      {{{"title", "Hi"}},
       "('service_notification_test', uint32 0, 'service_notification_test', 'Hi', '', @as [], "
       "@a{sv} {}, -1)"},
      {{{"title", "Hi"}, {"body", "There"}, {"icon", "mail-unread"}, {"sound", "bell"}},
       "('service_notification_test', uint32 0, 'mail-unread', 'Hi', 'There', @as [], "
       "{'sound-name': <'bell'>}, -1)"},
      {nlohmann::json::object(),
       "('service_notification_test', uint32 0, 'service_notification_test', 'Larkpost', '', "
       "@as [], @a{sv} {}, -1)"},
  };
  for (const Case& c : cases) {
    auto sent = send_notify(call_for(c.options), bus_.address());
    EXPECT_TRUE(sent) << sent.error();
  }
  std::vector<std::string> calls = server.calls();
  ASSERT_EQ(calls.size(), std::size(cases));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i], cases[i].arguments);
  }
}

TEST_F(NotifySender, ReplacesTextThatIsNotUtf8) {
  RecordingNotificationServer server(bus_.address());
  NotifyCall call = call_for({{"title",
                               "a\xFF"
                               "b"},
                              {"sound", "c\xFE"}});
  ASSERT_TRUE(send_notify(call, bus_.address()));
  ASSERT_EQ(server.calls().size(), 1u);
  EXPECT_NE(server.calls()[0].find("'a\xEF\xBF\xBD"
                                   "b'"),
            std::string::npos);
  EXPECT_NE(server.calls()[0].find("<'c\xEF\xBF\xBD'>"), std::string::npos);
}

TEST_F(NotifySender, FailsWithoutANotificationServer) {
  auto sent = send_notify(call_for({{"title", "Hi"}}), bus_.address());
  ASSERT_FALSE(sent);
  EXPECT_NE(sent.error().find("org.freedesktop.Notifications"), std::string::npos) << sent.error();
}

TEST(NotifySenderWithoutBus, FailsWhenTheBusCannotBeReached) {
  larkpost::testing::TempDir dir;
  auto sent =
      send_notify(call_for({{"title", "Hi"}}), "unix:path=" + (dir.path() / "no-bus").string());
  EXPECT_FALSE(sent);
}

}  // namespace
}  // namespace larkpost::services::notification
