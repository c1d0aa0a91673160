#include "core/window/unread_count.h"

#include <algorithm>

namespace larkpost::window {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A count in parentheses at the start of `text`, followed by its end or a space.
std::optional<int> count_at_start(std::string_view text) {
  if (text.size() < 3 || text.front() != '(') {
    return std::nullopt;
  }
  std::size_t at = 1;
  int count = 0;
  while (at < text.size() && is_digit(text[at])) {
    // Saturates instead of overflowing however many digits follow.
    count = std::min(count * 10 + (text[at] - '0'), kMaxUnreadCount + 1);
    ++at;
  }
  if (at == 1 || at == text.size() || text[at] != ')') {
    return std::nullopt;
  }
  ++at;
  if (at < text.size() && !is_space(text[at])) {
    return std::nullopt;
  }
  return std::min(count, kMaxUnreadCount);
}

}  // namespace

std::optional<int> unread_count_in_title(std::string_view title) {
  if (auto count = count_at_start(title)) {
    return count;
  }
  std::size_t word_end = 0;
  while (word_end < title.size() && !is_space(title[word_end])) {
    ++word_end;
  }
  if (word_end == 0 || word_end + 1 >= title.size() || title[word_end] != ' ') {
    return std::nullopt;
  }
  return count_at_start(title.substr(word_end + 1));
}

DockBadge dock_badge(std::optional<int> unread) {
  if (!unread) {
    return {};
  }
  return {*unread, *unread > 0};
}

}  // namespace larkpost::window
