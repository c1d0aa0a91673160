#include "core/window/find_status.h"

#include <gtest/gtest.h>

namespace larkpost::window {
namespace {

TEST(FindStatus, SaysNothingWithoutTextOrBeforeTheCount) {
  FindStatus status;
  EXPECT_EQ(status.label(), "");
  status.restart(true);
  EXPECT_EQ(status.label(), "");
  EXPECT_FALSE(status.nothing_matches());
  status.counted(4);
  EXPECT_EQ(status.label(), "1 of 4");
  status.restart(false);
  EXPECT_EQ(status.label(), "");
  EXPECT_FALSE(status.nothing_matches());
}

TEST(FindStatus, StepsWrapAroundBothWays) {
  FindStatus status;
  status.restart(true);
  status.counted(3);
  const char* forward[] = {"2 of 3", "3 of 3", "1 of 3"};
  for (const char* expected : forward) {
    status.step_forward();
    EXPECT_EQ(status.label(), expected);
  }
  const char* back[] = {"3 of 3", "2 of 3", "1 of 3"};
  for (const char* expected : back) {
    status.step_back();
    EXPECT_EQ(status.label(), expected);
  }
}

TEST(FindStatus, ANewTextStartsAgainAtItsFirstMatch) {
  FindStatus status;
  status.restart(true);
  status.counted(5);
  status.step_forward();
  status.step_forward();
  status.restart(true);
  status.step_forward();  // before the count arrives: nothing to step through
  status.counted(2);
  EXPECT_EQ(status.label(), "1 of 2");
}

TEST(FindStatus, NoMatchIsAClearStateThatStepsLeaveAlone) {
  FindStatus status;
  status.restart(true);
  status.counted(0);
  status.step_forward();
  status.step_back();
  EXPECT_EQ(status.label(), "No matches");
  EXPECT_TRUE(status.nothing_matches());
}

TEST(FindStatus, MoreMatchesThanCountedGiveNoPosition) {
  FindStatus status;
  status.restart(true);
  status.counted(FindStatus::kCountLimit + 1);
  status.step_forward();
  EXPECT_EQ(status.label(), "More than 1000 matches");
  EXPECT_FALSE(status.nothing_matches());
  status.restart(true);
  status.counted(FindStatus::kCountLimit);
  status.step_back();
  EXPECT_EQ(status.label(), "1000 of 1000");
}

}  // namespace
}  // namespace larkpost::window
