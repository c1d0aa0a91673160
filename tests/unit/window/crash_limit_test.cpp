#include "core/window/crash_limit.h"

#include <gtest/gtest.h>

#include <vector>

namespace larkpost::window {
namespace {

using namespace std::chrono_literals;

TEST(CrashLimit, ReloadsUntilMoreThanThreeEndsFallWithinAMinute) {
  struct Case {
    const char* name;
    std::vector<std::chrono::milliseconds> ends;  // since the first, in order
    std::vector<AfterCrash> expected;
  };
  constexpr auto R = AfterCrash::reload;
  constexpr auto O = AfterCrash::offer_retry;
  const Case cases[] = {
      {"four quick ends", {0s, 1s, 2s, 3s}, {R, R, R, O}},
      {"a fifth stays on the panel", {0s, 1s, 2s, 3s, 4s}, {R, R, R, O, O}},
      {"the first has aged out", {0s, 1s, 2s, 60s}, {R, R, R, R}},
      {"just inside the minute", {0s, 1s, 2s, 59'999ms}, {R, R, R, O}},
      {"one a minute for ever", {0s, 60s, 120s, 180s, 240s}, {R, R, R, R, R}},
      {"a burst after a quiet spell", {0s, 100s, 101s, 102s, 103s}, {R, R, R, R, O}},
      {"the count ages out after the panel", {0s, 1s, 2s, 3s, 62s, 63s}, {R, R, R, O, R, R}},
  };
  for (const Case& c : cases) {
    CrashLimit limit;
    const auto start = CrashLimit::Clock::time_point{} + 1000s;
    std::vector<AfterCrash> got;
    for (auto end : c.ends) {
      got.push_back(limit.on_crash(start + end));
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace larkpost::window
