#pragma once

#include <chrono>
#include <deque>

namespace larkpost::window {

// What a window does after its web process ended abnormally.
enum class AfterCrash {
  reload,       // load the page it showed again
  offer_retry,  // stop on the splash page's retry panel
};

// Counts the abnormal ends of one web view's web process. A reload brings the page back after an
// occasional crash, but a page that takes its process down each time it loads would reload for
// ever; so once more than kReloads ends fall within kPeriod, the window offers the retry instead
// and leaves the next attempt to the user. Plain state of the main thread.
class CrashLimit {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kReloads = 3;
  static constexpr std::chrono::seconds kPeriod{60};

  // Records an end at `at` (never earlier than the one before) and says what to do about it.
  [[nodiscard]] AfterCrash on_crash(Clock::time_point at);

 private:
  // The ends less than kPeriod before the latest one, oldest first.
  std::deque<Clock::time_point> recent_;
};

}  // namespace larkpost::window
