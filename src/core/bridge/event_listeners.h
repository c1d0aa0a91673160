#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace larkpost::bridge {

// The application's record of page listeners: for each window, event name → event id →
// the page's callback id. Held as application state; any thread may use it.
class EventListeners {
 public:
  std::uint32_t add(const std::string& window, const std::string& event, std::uint32_t handler) {
    std::lock_guard lock(mutex_);
    const std::uint32_t id = ++last_id_;
    by_window_[window][event][id] = handler;
    return id;
  }

  void remove(const std::string& window, const std::string& event, std::uint32_t id) {
    std::lock_guard lock(mutex_);
    if (auto w = by_window_.find(window); w != by_window_.end()) {
      if (auto e = w->second.find(event); e != w->second.end())
        e->second.erase(id);
    }
  }

  // The listener ids of `event`, per window, optionally for one window only.
  [[nodiscard]] std::vector<std::pair<std::string, std::vector<std::uint32_t>>> addressed(
      const std::string& event, const std::string* only_window = nullptr) const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> out;
    for (const auto& [window, events] : by_window_) {
      if (only_window != nullptr && window != *only_window)
        continue;
      auto found = events.find(event);
      if (found == events.end() || found->second.empty())
        continue;
      std::vector<std::uint32_t> ids;
      for (const auto& [id, handler] : found->second)
        ids.push_back(id);
      out.emplace_back(window, std::move(ids));
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::uint32_t last_id_ = 0;
  std::map<std::string, std::map<std::string, std::map<std::uint32_t, std::uint32_t>>> by_window_;
};

}  // namespace larkpost::bridge
