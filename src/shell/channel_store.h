#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "shell/command.h"

namespace larkpost::shell {

// Channel messages too large to go into a script, held until the page fetches them with the
// channel-fetch command. Held as application state; any thread may use it.
class ChannelStore {
 public:
  void put(std::string id, Answer message) {
    std::lock_guard lock(mutex_);
    held_.insert_or_assign(std::move(id), std::move(message));
  }

  // Hands the message out once.
  [[nodiscard]] std::optional<Answer> take(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto found = held_.find(id);
    if (found == held_.end())
      return std::nullopt;
    Answer message = std::move(found->second);
    held_.erase(found);
    return message;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Answer> held_;
};

}  // namespace larkpost::shell
