#include "core/runtime/channel.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "core/runtime/channel_store.h"

#include "core/runtime/resource_table.h"
#include "support/fake_runtime.h"

namespace larkpost::runtime {
namespace {

std::string script_of(const testing::FakeRuntime& runtime, std::size_t n) {
  return std::get<request::Eval>(runtime.requests.at(n).second).script;
}

TEST(Channel, DeliversNumberedMessagesAsSafeScript) {
  testing::FakeApp app;
  app.runtime->windows.insert("main");
  const Channel channel(app.handle, "main", 42);
  const Channel copy = channel;
  channel.send({{"event", "Finished"}});
  copy.send("</script><script>alert(1)</script>\u2028é");

  ASSERT_EQ(app.runtime->requests.size(), 2u);
  EXPECT_EQ(
      script_of(*app.runtime, 0),
      R"(window.__LARKPOST_BRIDGE__[Symbol.for("larkpost.channels")].message(42, 0, {"event":"Finished"}))");
  EXPECT_EQ(
      script_of(*app.runtime, 1),
      R"(window.__LARKPOST_BRIDGE__[Symbol.for("larkpost.channels")].message(42, 1, "<\/script><script>alert(1)<\/script>\u2028\u00e9"))");
}

// The limit counts the message as it would stand in the script, escapes included.
TEST(Channel, HoldsAMessageWhoseLiteralIsLongerThanTheLimit) {
  struct Case {
    const char* what;
    nlohmann::json message;
    bool held;
  };
  const std::size_t limit = Channel::kInlineLimit;
  const Case cases[] = {
      {"a literal of exactly the limit", std::string(limit - 2, 'a'), false},
      {"one character more", std::string(limit - 1, 'a'), true},
      // Half the limit in UTF-8, one and a half times it once escaped.
      {"escaped characters",
       [&] {
         std::string text;
         for (std::size_t i = 0; i < limit / 4; ++i)
           text += "é";
         return nlohmann::json(text);
       }(),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FakeApp app;
    app.runtime->windows.insert("main");
    auto store = std::make_shared<ChannelStore>();
    app.handle.manage(store);
    const Channel channel(app.handle, "main", 7);
    channel.send("first");
    channel.send(c.message);

    ASSERT_EQ(app.runtime->requests.size(), 2u);
    const std::string script = script_of(*app.runtime, 1);
    if (!c.held) {
      EXPECT_TRUE(script.find(".message(7, 1, \"aaa") != std::string::npos) << script.substr(0, 80);
      EXPECT_FALSE(store->take("1", "main"));
      continue;
    }
    EXPECT_TRUE(script.ends_with(R"([Symbol.for("larkpost.channels")].held(7, 1, "1"))")) << script;
    auto taken = store->take("1", "main");
    ASSERT_TRUE(taken && taken->ok);
    EXPECT_EQ(std::get<nlohmann::ordered_json>(taken->body), c.message);
    EXPECT_FALSE(store->take("1", "main"));
  }
}

TEST(Channel, ALongMessageWithNowhereToBeHeldIsDroppedAndKeepsItsIndex) {
  testing::FakeApp app;
  app.runtime->windows.insert("main");
  const Channel channel(app.handle, "main", 3);
  channel.send(std::string(Channel::kInlineLimit, 'a'));
  channel.send("next");
  ASSERT_EQ(app.runtime->requests.size(), 1u);
  EXPECT_TRUE(script_of(*app.runtime, 0).ends_with(".message(3, 1, \"next\")"));
}

TEST(Channel, AWindowThatIsGoneDropsTheMessage) {
  testing::FakeApp app;
  auto store = std::make_shared<ChannelStore>();
  app.handle.manage(store);
  Channel(app.handle, "main", 1).send(1);
  Channel(app.handle, "main", 1).send(std::string(Channel::kInlineLimit, 'a'));
  EXPECT_TRUE(app.runtime->requests.empty());
  EXPECT_FALSE(store->take("1", "main"));
}

// Senders on several threads: the page is handed the scripts in index order, held or not.
TEST(Channel, ScriptsReachTheWindowInIndexOrder) {
  testing::FakeApp app;
  app.runtime->windows.insert("main");
  app.handle.manage(std::make_shared<ChannelStore>());
  const Channel channel(app.handle, "main", 5);
  constexpr int kThreads = 4;
  constexpr int kEach = 300;
  {
    std::vector<std::jthread> senders;
    for (int t = 0; t < kThreads; ++t) {
      senders.emplace_back([&channel, t] {
        const nlohmann::json large = std::string(Channel::kInlineLimit, 'x');
        for (int i = 0; i < kEach; ++i) {
          channel.send((i + t) % 10 == 0 ? large : nlohmann::json(i));
        }
      });
    }
  }
  ASSERT_EQ(app.runtime->requests.size(), std::size_t{kThreads * kEach});
  const std::regex indexed(R"(\.(message|held)\(5, (\d+), )");
  for (std::size_t n = 0; n < app.runtime->requests.size(); ++n) {
    std::smatch match;
    const std::string script = script_of(*app.runtime, n);
    ASSERT_TRUE(std::regex_search(script, match, indexed)) << script.substr(0, 100);
    ASSERT_EQ(match[2].str(), std::to_string(n));
  }
}

TEST(Channel, ComesFromAChannelArgumentNamingTheCallbackId) {
  testing::FakeApp app;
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
  EXPECT_EQ(table.get<int>(std::uint64_t{1} << 32 | first).error(),
            "The resource id 4294967297 is invalid.");
  EXPECT_TRUE(table.close(first));
  EXPECT_FALSE(table.get<int>(first));
  EXPECT_FALSE(table.close(first));
  EXPECT_EQ(*table.get<std::string>(second).value(), "s");
}

}  // namespace
}  // namespace larkpost::runtime
