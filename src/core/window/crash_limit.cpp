#include "core/window/crash_limit.h"

namespace larkpost::window {

AfterCrash CrashLimit::on_crash(Clock::time_point at) {
  while (!recent_.empty() && at - recent_.front() >= kPeriod) {
    recent_.pop_front();
  }
  recent_.push_back(at);
  return recent_.size() > kReloads ? AfterCrash::offer_retry : AfterCrash::reload;
}

}  // namespace larkpost::window
