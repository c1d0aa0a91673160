#pragma once

#include <chrono>
#include <optional>

namespace larkpost::window {

// When the network coming back retries the splash page's hand-over, as its "Retry" button does.
// A retry is due only while the splash page is still the document after its hand-over failed; each
// report of the network monitor that the network is available asks for at most one retry, and
// retries are never closer together than kMinimumInterval: a report that comes sooner sets the
// retry for when the interval has passed, and reports while one is set add none. Plain state of
// the main thread.
class NetworkRetry {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::seconds kMinimumInterval{2};

  // The splash page became the document (first shown, reloaded): its hand-over is under way.
  void splash_showing();
  // The load that was to replace the splash page failed, and the splash page stays.
  void handover_failed();
  // Another page became the document; nothing is retried from now on, until the splash page
  // shows again.
  void splash_left();

  // The network monitor reported a change at `now`, the network being `available` or not. Gives
  // how long from `now` the retry waits (zero for at once), or nothing when it asks for none.
  [[nodiscard]] std::optional<Clock::duration> network_changed(bool available,
                                                               Clock::time_point now);
  // The wait given by network_changed has passed. True when the retry is to run now, which is
  // then recorded; false when the page it was for has gone or its hand-over is under way again.
  [[nodiscard]] bool retry_now(Clock::time_point now);

 private:
  bool failed_ = false;
  bool due_ = false;
  std::optional<Clock::time_point> last_retry_;
};

}  // namespace larkpost::window
