#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace larkpost::window {

// The largest count a dock is given; pages with more unread mail show this.
inline constexpr int kMaxUnreadCount = 9999;

// The unread count a webmail page puts in its title: a whole number of ASCII digits in
// parentheses, either at the very start ("(3) Inbox") or right after the first word and one space
// ("Inbox (3) – name"), followed by the end of the title or a space. Counts above kMaxUnreadCount
// give kMaxUnreadCount. Any other title has no count. The title is only ever read for this number.
[[nodiscard]] std::optional<int> unread_count_in_title(std::string_view title);

// What the dock shows: the count, and whether its badge is shown at all (not at 0, nor when the
// page gives no count).
struct DockBadge {
  std::int64_t count = 0;
  bool visible = false;

  friend bool operator==(const DockBadge&, const DockBadge&) = default;
};

[[nodiscard]] DockBadge dock_badge(std::optional<int> unread);

}  // namespace larkpost::window
