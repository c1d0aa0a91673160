#include "core/runtime/channel_store.h"

#include <charconv>

namespace larkpost::runtime {

std::string ChannelStore::hold(std::string window, Answer message, std::size_t size) {
  std::lock_guard lock(mutex_);
  // A message larger than the whole limit empties the map and is still held; the empty test ends
  // the loop.
  while (!held_.empty() && held_bytes_ + size > kHeldBytesLimit) {
    held_bytes_ -= held_.begin()->second.size;
    held_.erase(held_.begin());
  }
  const std::uint64_t id = ++last_id_;
  held_.emplace(id, Held{std::move(window), std::move(message), size});
  held_bytes_ += size;
  return std::to_string(id);
}

std::optional<Answer> ChannelStore::take(std::string_view id, std::string_view window) {
  std::uint64_t number = 0;
  auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  // The whole text must be the number: "12x" parses as 12 but stops early, so it finds nothing.
  if (error != std::errc() || end != id.data() + id.size()) {
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  auto found = held_.find(number);
  if (found == held_.end() || found->second.window != window) {
    return std::nullopt;
  }
  Answer message = std::move(found->second.message);
  held_bytes_ -= found->second.size;
  held_.erase(found);
  return message;
}

void ChannelStore::drop_window(std::string_view window) {
  std::lock_guard lock(mutex_);
  std::erase_if(held_, [&](const auto& entry) {
    if (entry.second.window != window) {
      return false;
    }
    held_bytes_ -= entry.second.size;
    return true;
  });
}

}  // namespace larkpost::runtime
