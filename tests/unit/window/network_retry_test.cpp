#include "core/window/network_retry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace larkpost::window {
namespace {

using namespace std::chrono_literals;
using Clock = NetworkRetry::Clock;

// One step of a case: what happens at `at` (from the start), and what the rule answers.
struct Step {
  enum Kind { showing, failed, left, up, down, due } kind;
  std::chrono::milliseconds at = 0ms;
  // For up/down: the wait asked for, or nothing. For due: whether the retry runs.
  std::optional<std::chrono::milliseconds> wait = std::nullopt;
  bool runs = false;
};

TEST(NetworkRetry, RetriesOnlyAFailedSplashPageAtMostOncePerReportAndEveryTwoSeconds) {
  using S = Step;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the network comes back after the hand-over failed",
       {{S::showing}, {S::failed, 1800ms}, {S::up, 5000ms, 0ms}, {S::due, 5000ms, {}, true}}},
      {"the network going away asks for nothing", {{S::showing}, {S::failed}, {S::down, 100ms}}},
      {"a hand-over under way is left alone", {{S::showing}, {S::up, 1000ms}}},
      {"nothing once the service's page shows", {{S::showing}, {S::left, 1800ms}, {S::up, 5000ms}}},
      {"a page that leaves while the retry waits keeps it from running",
       {{S::showing},
        {S::failed},
        {S::up, 100ms, 0ms},
        {S::due, 200ms, {}, true},
        {S::showing, 300ms},
        {S::failed, 400ms},
        {S::up, 500ms, 1700ms},
        {S::left, 1000ms},
        {S::due, 2200ms, {}, false}}},
      {"reports while a retry is set add none",
       {{S::showing}, {S::failed}, {S::up, 100ms, 0ms}, {S::up, 150ms}, {S::due, 200ms, {}, true}}},
      {"the second retry waits out the two seconds after the first",
       {{S::showing},
        {S::failed},
        {S::up, 0ms, 0ms},
        {S::due, 0ms, {}, true},
        {S::showing, 50ms},
        {S::failed, 100ms},
        {S::up, 500ms, 1500ms},
        {S::due, 2000ms, {}, true},
        {S::showing, 2050ms},
        {S::failed, 2100ms},
        {S::up, 4000ms, 0ms}}},
      {"a retry that ran is not run again by the same report",
       {{S::showing},
        {S::failed},
        {S::up, 0ms, 0ms},
        {S::due, 0ms, {}, true},
        {S::due, 10ms, {}, false}}},
      {"after the retry's reload fails again, the next report retries",
       {{S::showing},
        {S::failed},
        {S::up, 0ms, 0ms},
        {S::due, 0ms, {}, true},
        {S::up, 100ms},  // the reload has not shown the page yet
        {S::showing, 200ms},
        {S::failed, 2000ms},
        {S::up, 9000ms, 0ms}}},
  };
  for (const Case& c : cases) {
    NetworkRetry retry;
    const Clock::time_point start = Clock::time_point{} + 1000s;
    int index = 0;
    for (const Step& step : c.steps) {
      const std::string where = std::string(c.name) + ", step " + std::to_string(index++);
      const Clock::time_point now = start + step.at;
      switch (step.kind) {
        case S::showing:
          retry.splash_showing();
          break;
        case S::failed:
          retry.handover_failed();
          break;
        case S::left:
          retry.splash_left();
          break;
        case S::up:
        case S::down: {
          const auto wait = retry.network_changed(step.kind == S::up, now);
          ASSERT_EQ(wait.has_value(), step.wait.has_value()) << where;
          if (wait) {
            EXPECT_EQ(*wait, *step.wait) << where;
          }
          break;
        }
        case S::due:
          EXPECT_EQ(retry.retry_now(now), step.runs) << where;
          break;
      }
    }
  }
}

}  // namespace
}  // namespace larkpost::window
