#include "core/window/find_status.h"

namespace larkpost::window {

void FindStatus::restart(bool has_text) {
  has_text_ = has_text;
  matches_.reset();
  position_ = 1;
}

void FindStatus::counted(unsigned matches) {
  matches_ = matches;
}

bool FindStatus::has_position() const {
  return has_text_ && matches_ && *matches_ > 0 && *matches_ <= kCountLimit;
}

void FindStatus::step_forward() {
  if (has_position()) {
    // Wraps from the last match to the first: 5 of 5 gives 5 % 5 + 1 = 1.
    position_ = position_ % *matches_ + 1;
  }
}

void FindStatus::step_back() {
  if (has_position()) {
    position_ = position_ == 1 ? *matches_ : position_ - 1;
  }
}

std::string FindStatus::label() const {
  if (!has_text_ || !matches_) {
    return "";
  }
  if (*matches_ == 0) {
    return "No matches";
  }
  if (*matches_ > kCountLimit) {
    return "More than " + std::to_string(kCountLimit) + " matches";
  }
  return std::to_string(position_) + " of " + std::to_string(*matches_);
}

bool FindStatus::nothing_matches() const {
  // An absent count does not equal 0, so this stays false while counting.
  return has_text_ && matches_ == 0u;
}

}  // namespace larkpost::window
