#include "core/window/unread_count.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace larkpost::window {
namespace {

TEST(UnreadCount, TakesTheNumberAtTheStartOrAfterTheFirstWordAndNothingElse) {
  struct Case {
    std::string_view title;
    std::optional<int> count;
  };
  const Case cases[] = {
      {"(3) Inbox", 3},
      {"Inbox (3) – someone@example.com", 3},
      {"Inbox (3)", 3},
      {"(3)", 3},
      {"(0) Inbox", 0},
      {"(007) Inbox", 7},
      {"(9999) Inbox", 9999},
      {"(10000) Inbox", 9999},
      {"(99999999999999999999999) Inbox", 9999},
      {"Inbox", std::nullopt},
      {"", std::nullopt},
      {"()", std::nullopt},
      {"() Inbox", std::nullopt},
      {"(3)Inbox", std::nullopt},
      {"Inbox(3)", std::nullopt},
      {"Inbox (3)x", std::nullopt},
      {"Inbox  (3)", std::nullopt},
      {" (3) Inbox", std::nullopt},
      {"My Inbox (3)", std::nullopt},
      {"Inbox (3 unread)", std::nullopt},
      {"(-3) Inbox", std::nullopt},
      {"(+3) Inbox", std::nullopt},
      {"(3.5) Inbox", std::nullopt},
      {"(1,234) Inbox", std::nullopt},
      {"(3 Inbox", std::nullopt},
      {"(\xd9\xa3) Inbox", std::nullopt},  // ARABIC-INDIC DIGIT THREE
      {"(3)\xc2\xa0Inbox", std::nullopt},  // a no-break space is not a space here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unread_count_in_title(c.title), c.count) << c.title;
  }
}

TEST(UnreadCount, TheBadgeShowsOnlyAPositiveCount) {
  EXPECT_EQ(dock_badge(3), (DockBadge{3, true}));
  EXPECT_EQ(dock_badge(0), (DockBadge{0, false}));
  EXPECT_EQ(dock_badge(std::nullopt), (DockBadge{0, false}));
}

}  // namespace
}  // namespace larkpost::window
