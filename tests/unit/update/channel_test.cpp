/*
 * Covers how native code sends messages to a script callback in a window, and the table that hands
 * out typed resource ids. A channel turns each message into an Eval request, which the fake
 * runtime records so that the exact script can be compared. The callback id comes from a prefixed
 * string among a command's arguments.
 */
#include "shell/channel.h"

#include <gtest/gtest.h>

#include "shell/resource_table.h"
#include "support/fake_runtime.h"

namespace larkpost::shell {
namespace {

TEST(Channel, DeliversNumberedMessagesAsSafeScript) {
  testing::FakeApp app;
  // Without a window of this label the runtime would record no request.
  app.runtime->windows.insert("main");
  const Channel channel(app.handle, "main", 42);
  // Copies share one message counter: the original sends index 0 and the copy continues with index
  // 1. Separate counters would give the callback two messages with the same number.
  const Channel copy = channel;
  channel.send({{"event", "Finished"}});
  copy.send("</script><script>alert(1)</script>\u2028é");

  ASSERT_EQ(app.runtime->requests.size(), 2u);
  EXPECT_EQ(
      std::get<request::Eval>(app.runtime->requests[0].second).script,
      R"(window.__LARKPOST_BRIDGE__.runCallback(42, {"index":0,"message":{"event":"Finished"}}))");
  EXPECT_EQ(
      std::get<request::Eval>(app.runtime->requests[1].second).script,
      R"(window.__LARKPOST_BRIDGE__.runCallback(42, {"index":1,"message":"<\/script><script>alert(1)<\/script>\u2028\u00e9"}))");
}

TEST(Channel, AWindowThatIsGoneDropsTheMessage) {
  testing::FakeApp app;
  Channel(app.handle, "main", 1).send(1);
  EXPECT_TRUE(app.runtime->requests.empty());
}

TEST(Channel, ComesFromAChannelArgumentNamingTheCallbackId) {
  testing::FakeApp app;
  // The id must fit 32 bits without a sign: 4294967295 is the largest accepted, and one more is
  // refused instead of wrapping to 0.
  const CommandCall call{"download",
                         nlohmann::json{{"onEvent", "larkpost-channel:4294967295"},
                                        {"big", "larkpost-channel:4294967296"},
                                        {"text", "1"},
                                        {"number", 7},
                                        {"empty", "larkpost-channel:"},
                                        {"signed", "larkpost-channel:-1"}},
                         "main", "main"};
  auto channel = Channel::from_arg(app.handle, call, "onEvent");
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->id(), 4294967295u);
  EXPECT_EQ(Channel::from_arg(app.handle, call, "missing").error(),
            "command download missing required key missing");
  EXPECT_TRUE(Channel::from_arg(app.handle, call, "big")
                  .error()
                  .starts_with("invalid args `big` for command `download`: "));
  for (const char* bad : {"text", "number", "empty", "signed"}) {
    EXPECT_FALSE(Channel::from_arg(app.handle, call, bad)) << bad;
  }
}

TEST(ResourceTable, HandlesAreTypedAndClosable) {
  ResourceTable table;
  const auto first = table.add(std::make_shared<int>(5));
  const auto second = table.add(std::make_shared<std::string>("s"));
  EXPECT_NE(first, second);
  EXPECT_EQ(*table.get<int>(first).value(), 5);
  EXPECT_EQ(table.get<std::string>(first).error(),
            "The resource id " + std::to_string(first) + " is invalid.");
  // Adds 2^32 to the first id, which is 1, giving 4294967297. A lookup that cut the id to 32 bits
  // would wrongly find the first resource.
  EXPECT_EQ(table.get<int>(std::uint64_t{1} << 32 | first).error(),
            "The resource id 4294967297 is invalid.");
  EXPECT_TRUE(table.close(first));
  EXPECT_FALSE(table.get<int>(first));
  // A second close reports false, and the other entry stays usable.
  EXPECT_FALSE(table.close(first));
  EXPECT_EQ(*table.get<std::string>(second).value(), "s");
}

}  // namespace
}  // namespace larkpost::shell
