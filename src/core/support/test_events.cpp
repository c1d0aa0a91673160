#include "core/support/test_events.h"

#include <mutex>
#include <utility>

namespace larkpost::support {

namespace {

struct Log {
  std::mutex mutex;
  nlohmann::json events = nlohmann::json::array();
};

Log& log() {
  static Log instance;
  return instance;
}

}  // namespace

void record_test_event(nlohmann::json event) {
  if constexpr (kTestHooks) {
    Log& events = log();
    const std::scoped_lock lock(events.mutex);
    events.events.push_back(std::move(event));
  }
}

nlohmann::json recorded_test_events() {
  Log& events = log();
  const std::scoped_lock lock(events.mutex);
  return events.events;
}

}  // namespace larkpost::support
