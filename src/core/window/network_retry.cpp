#include "core/window/network_retry.h"

namespace larkpost::window {

void NetworkRetry::splash_showing() {
  failed_ = false;
  due_ = false;
}

void NetworkRetry::handover_failed() {
  failed_ = true;
}

void NetworkRetry::splash_left() {
  failed_ = false;
  due_ = false;
}

std::optional<NetworkRetry::Clock::duration> NetworkRetry::network_changed(bool available,
                                                                           Clock::time_point now) {
  if (!available || !failed_ || due_) {
    return std::nullopt;
  }
  due_ = true;
  if (!last_retry_ || now - *last_retry_ >= kMinimumInterval) {
    return Clock::duration::zero();
  }
  return *last_retry_ + kMinimumInterval - now;
}

bool NetworkRetry::retry_now(Clock::time_point now) {
  if (!due_ || !failed_) {
    return false;
  }
  due_ = false;
  failed_ = false;
  last_retry_ = now;
  return true;
}

}  // namespace larkpost::window
