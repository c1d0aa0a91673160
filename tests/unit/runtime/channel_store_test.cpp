#include "core/runtime/channel_store.h"

#include <gtest/gtest.h>

namespace larkpost::runtime {
namespace {

bool holds(ChannelStore& store, const std::string& id, std::string_view window) {
  return store.take(id, window).has_value();
}

TEST(ChannelStore, HandsAMessageOutOnceToItsOwnWindow) {
  ChannelStore store;
  const std::string first = store.hold("main", Answer::success("a"), 3);
  const std::string second = store.hold("main", Answer::success("b"), 3);
  EXPECT_NE(first, second);
  for (const char* bad : {"", "x", "-1", " 1", "1 ", "18446744073709551616"}) {
    EXPECT_FALSE(holds(store, bad, "main")) << bad;
  }
  EXPECT_FALSE(holds(store, first, "other"));
  auto taken = store.take(first, "main");
  ASSERT_TRUE(taken);
  EXPECT_EQ(std::get<nlohmann::ordered_json>(taken->body), "a");
  EXPECT_FALSE(holds(store, first, "main"));
  EXPECT_TRUE(holds(store, second, "main"));
}

TEST(ChannelStore, DropsWhatAWindowLeftAndTheOldestPastTheLimit) {
  ChannelStore store;
  const auto main_message = store.hold("main", Answer::success(1), 10);
  const auto other_message = store.hold("other", Answer::success(2), 10);
  store.drop_window("main");
  EXPECT_FALSE(holds(store, main_message, "main"));
  EXPECT_TRUE(holds(store, other_message, "other"));

  const std::size_t third = ChannelStore::kHeldBytesLimit / 3;
  const auto oldest = store.hold("main", Answer::success(1), third);
  const auto middle = store.hold("main", Answer::success(2), third);
  const auto newest = store.hold("main", Answer::success(3), third);
  // One more third does not fit beside three: the oldest makes room.
  const auto extra = store.hold("main", Answer::success(4), third);
  EXPECT_FALSE(holds(store, oldest, "main"));
  for (const auto& id : {middle, newest, extra}) {
    EXPECT_TRUE(holds(store, id, "main")) << id;
  }
  // What was taken no longer counts: these two fill the store exactly.
  const auto small = store.hold("main", Answer::success(5), third);
  const auto rest = store.hold("main", Answer::success(6), ChannelStore::kHeldBytesLimit - third);
  EXPECT_TRUE(holds(store, small, "main"));
  EXPECT_TRUE(holds(store, rest, "main"));
}

}  // namespace
}  // namespace larkpost::runtime
