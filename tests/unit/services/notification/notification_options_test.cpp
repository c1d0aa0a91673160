#include "services/notification/notification_options.h"

#include <gtest/gtest.h>

#include <string>

#include "services/notification/notify_call.h"

namespace larkpost::services::notification {
namespace {

using nlohmann::json;

TEST(DecodeNotificationOptions, AcceptsEveryMemberWithItsType) {
  const json options = {
      {"id", -7},
      {"channelId", "mail"},
      {"title", "New mail"},
      {"body", "From Ada"},
      {"schedule", {{"at", {{"date", "2024-01-01T00:00:00Z"}}}}},
      {"largeBody", "long"},
      {"summary", "s"},
      {"actionTypeId", "reply"},
      {"group", "inbox"},
      {"groupSummary", true},
      {"sound", "message-new-email"},
      {"inboxLines", {"a", "b"}},
      {"icon", "mail-unread"},
      {"largeIcon", "/tmp/x.png"},
      {"iconColor", "#ff0000"},
      {"attachments", json::array({{{"id", "1"}, {"url", "file:///x"}}})},
      {"extra", {{"k", 1}}},
      {"ongoing", false},
      {"autoCancel", true},
      {"silent", false},
      {"somethingNew", 1},
  };
  auto decoded = decode_notification_options(options);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->id, -7);
  EXPECT_EQ(decoded->title, "New mail");
  EXPECT_EQ(decoded->body, "From Ada");
  EXPECT_EQ(decoded->icon, "mail-unread");
  EXPECT_EQ(decoded->sound, "message-new-email");
  EXPECT_EQ(decoded->inbox_lines, (json{"a", "b"}));
  EXPECT_EQ(decoded->group_summary, true);
  EXPECT_EQ(decoded->auto_cancel, true);
}

TEST(DecodeNotificationOptions, TreatsNullAsAbsent) {
  json options = json::object();
  for (const char* member : {"id", "title", "body", "schedule", "groupSummary", "extra"}) {
    options[member] = nullptr;
  }
  auto decoded = decode_notification_options(options);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->id, std::nullopt);
  EXPECT_EQ(decoded->title, std::nullopt);
  EXPECT_EQ(decoded->schedule, std::nullopt);
  EXPECT_EQ(decoded->group_summary, std::nullopt);
}

TEST(DecodeNotificationOptions, NamesTheMemberOfTheWrongType) {
  struct Case {
    json options;
    std::string detail;
  };
  const Case cases[] = {
      {"text", "expected an object, found string"},
      {nullptr, "expected an object, found null"},
      {json::array(), "expected an object, found array"},
      {{{"title", 5}}, "member `title`: expected a string, found number"},
      {{{"body", json::array({"x"})}}, "member `body`: expected a string, found array"},
      {{{"sound", true}}, "member `sound`: expected a string, found boolean"},
      {{{"silent", "yes"}}, "member `silent`: expected a boolean, found string"},
      {{{"autoCancel", 1}}, "member `autoCancel`: expected a boolean, found number"},
      {{{"id", 1.5}}, "member `id`: expected a 32-bit integer, found number"},
      {{{"id", 2147483648}}, "member `id`: expected a 32-bit integer, found number"},
      {{{"id", -2147483649}}, "member `id`: expected a 32-bit integer, found number"},
      {{{"id", "1"}}, "member `id`: expected a 32-bit integer, found string"},
      {{{"icon", 1}, {"title", 2}}, "member `title`: expected a string, found number"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_notification_options(c.options), std::unexpected(c.detail)) << c.options;
  }
  EXPECT_TRUE(decode_notification_options({{"id", 2147483647}}));
  EXPECT_TRUE(decode_notification_options({{"id", -2147483648}}));
}

TEST(BuildNotifyCall, FillsMissingMembersFromTheApplication) {
  struct Case {
    json options;
    NotifyCall expected;
  };
  const Case cases[] = {
      {json::object(), {"larkpost", 0, "larkpost", "Larkpost", "", {}, {}, -1}},
      {{{"title", "Hi"}}, {"larkpost", 0, "larkpost", "Hi", "", {}, {}, -1}},
      {{{"title", "Hi"}, {"body", "There"}, {"icon", "mail"}, {"sound", "bell"}, {"silent", true}},
       {"larkpost", 0, "mail", "Hi", "There", {}, {{"sound-name", "bell"}}, -1}},
  };
  for (const Case& c : cases) {
    auto options = decode_notification_options(c.options);
    ASSERT_TRUE(options);
    EXPECT_EQ(build_notify_call(*options, "larkpost", "Larkpost"), c.expected) << c.options;
  }
}

}  // namespace
}  // namespace larkpost::services::notification
