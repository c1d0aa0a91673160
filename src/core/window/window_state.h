#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larkpost::window {

struct Point {
  int x = 0;
  int y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

// A rectangle in the desktop's logical pixels, such as a monitor's work area.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// What the main window keeps from one run to the next: its size when neither maximized nor full
// screen (the size it returns to), whether it was maximized, and on X11 where its frame stood.
// Full-screen is never kept.
struct WindowState {
  int width = 0;
  int height = 0;
  std::optional<Point> position;
  bool maximized = false;

  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The state file's text: one JSON object with "width", "height", "maximized" and, when the
// position is known, "x" and "y".
[[nodiscard]] std::string format_window_state(const WindowState& state);

// Reads what format_window_state wrote. Fails with "damaged window state" when `text` is not such
// an object: sizes must be whole numbers from 1 to 100000, a position both "x" and "y" within
// ±100000, "maximized" true or false. Members it does not know are ignored.
[[nodiscard]] std::expected<WindowState, std::string> parse_window_state(std::string_view text);

// Fits a kept state to the monitors there are now. `work_areas` lists each monitor's work area,
// the primary monitor's first. The window goes to the monitor its kept frame overlaps most (the
// first when it overlaps none, or when no position was kept), is made no larger than that
// monitor's work area and no smaller than `minimum` (which wins when the area is smaller), and its
// position is moved so that the window lies inside the area. With no monitor known only the
// minimum applies and the position is dropped.
[[nodiscard]] WindowState fit_window_state(WindowState kept, std::span<const Rect> work_areas,
                                           Point minimum);

// Follows the main window through a run and says what to keep when it closes: sizes and places
// taken while the window is maximized or full screen are not its own, and full screen keeps the
// maximized state it left.
class WindowStateTracker {
 public:
  explicit WindowStateTracker(WindowState initial) : kept_(initial) {}

  // The window's size, and its position where the display server tells it, have changed.
  void configured(int width, int height, std::optional<Point> position);
  void state_changed(bool maximized, bool fullscreen);

  [[nodiscard]] const WindowState& kept() const { return kept_; }

 private:
  WindowState kept_;
  bool maximized_or_fullscreen_ = false;
};

}  // namespace larkpost::window
