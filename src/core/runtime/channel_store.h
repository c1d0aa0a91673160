#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/runtime/command.h"

namespace larkpost::runtime {

// Channel messages too large to go into a script, held until the page of their window fetches
// them with the channel-fetch command. Held as application state; any thread may use it.
//
// A page that never fetches must not make the store grow for as long as the program runs, so
// two things drop what is held: a window that loads a new page or closes drops everything held
// for it (the page that was to fetch it is gone), and past kHeldBytesLimit the oldest messages
// make room. A dropped message's fetch finds nothing, and the page skips it.
class ChannelStore {
 public:
  // Far above what a page fetches in one go: only a page that stopped fetching reaches it.
  static constexpr std::size_t kHeldBytesLimit = 64 * 1024 * 1024;

  // Holds `message` for the page in `window` and returns the id it is fetched by. `size` is the
  // message's serialised length, which the limit counts.
  [[nodiscard]] std::string hold(std::string window, Answer message, std::size_t size);

  // Hands a message out once, and only to the window it is held for.
  [[nodiscard]] std::optional<Answer> take(std::string_view id, std::string_view window);

  // Drops everything held for `window`.
  void drop_window(std::string_view window);

 private:
  struct Held {
    std::string window;
    Answer message;
    std::size_t size;
  };

  std::mutex mutex_;
  std::uint64_t last_id_ = 0;
  std::size_t held_bytes_ = 0;
  std::map<std::uint64_t, Held> held_;  // by id, which is also the order of age
};

}  // namespace larkpost::runtime
