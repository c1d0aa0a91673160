#pragma once

#include <optional>
#include <string>

namespace larkpost::window {

// What the find bar says about the search in progress. The first match the page shows for a new
// text is match 1; next and previous step through the count and wrap around, as the search does.
class FindStatus {
 public:
  // The most matches counted; a page with more says so instead of giving a position.
  static constexpr unsigned kCountLimit = 1000;

  // The search text changed; its matches are not counted yet.
  void restart(bool has_text);
  // The number of matches of the current text; above kCountLimit when there are more.
  void counted(unsigned matches);
  void step_forward();
  void step_back();

  // "2 of 5", "No matches", or nothing while there is no text or no count yet.
  [[nodiscard]] std::string label() const;
  [[nodiscard]] bool nothing_matches() const;

 private:
  [[nodiscard]] bool has_position() const;

  bool has_text_ = false;
  std::optional<unsigned> matches_;
  unsigned position_ = 1;
};

}  // namespace larkpost::window
