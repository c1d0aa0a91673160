#include "core/window/window_state.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace larkpost::window {

namespace {

constexpr std::int64_t kLargestSize = 100000;
constexpr std::int64_t kFarthestPosition = 100000;

std::optional<int> whole_number(const nlohmann::json& object, const char* key, std::int64_t low,
                                std::int64_t high) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) {
    return std::nullopt;
  }
  const auto value = found->get<std::int64_t>();
  if (value < low || value > high) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

std::int64_t overlap(const Rect& a, const Rect& b) {
  const std::int64_t width =
      std::min<std::int64_t>(a.x + a.width, b.x + b.width) - std::max<std::int64_t>(a.x, b.x);
  const std::int64_t height =
      std::min<std::int64_t>(a.y + a.height, b.y + b.height) - std::max<std::int64_t>(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

// The start of a span of `length` placed at `start` and moved to lie inside [low, low + room);
// one longer than the room starts at `low`.
int inside(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

std::string format_window_state(const WindowState& state) {
  nlohmann::json text = {
      {"width", state.width}, {"height", state.height}, {"maximized", state.maximized}};
  if (state.position) {
    text["x"] = state.position->x;
    text["y"] = state.position->y;
  }
  return text.dump() + "\n";
}

std::expected<WindowState, std::string> parse_window_state(std::string_view text) {
  const auto damaged = std::unexpected<std::string>("damaged window state");
  const auto object = nlohmann::json::parse(text, nullptr, false);
  if (!object.is_object()) {
    return damaged;
  }
  const auto width = whole_number(object, "width", 1, kLargestSize);
  const auto height = whole_number(object, "height", 1, kLargestSize);
  const auto maximized = object.find("maximized");
  if (!width || !height || maximized == object.end() || !maximized->is_boolean()) {
    return damaged;
  }
  WindowState state{.width = *width,
                    .height = *height,
                    .position = std::nullopt,
                    .maximized = maximized->get<bool>()};
  if (object.contains("x") || object.contains("y")) {
    const auto x = whole_number(object, "x", -kFarthestPosition, kFarthestPosition);
    const auto y = whole_number(object, "y", -kFarthestPosition, kFarthestPosition);
    if (!x || !y) {
      return damaged;
    }
    state.position = Point{*x, *y};
  }
  return state;
}

WindowState fit_window_state(WindowState kept, std::span<const Rect> work_areas, Point minimum) {
  if (work_areas.empty()) {
    kept.width = std::max(kept.width, minimum.x);
    kept.height = std::max(kept.height, minimum.y);
    kept.position.reset();
    return kept;
  }
  const Rect* area = &work_areas.front();
  if (kept.position) {
    const Rect frame{kept.position->x, kept.position->y, kept.width, kept.height};
    std::int64_t best = 0;
    for (const Rect& candidate : work_areas) {
      if (const std::int64_t shared = overlap(frame, candidate); shared > best) {
        best = shared;
        area = &candidate;
      }
    }
  }
  kept.width = std::max(std::min(kept.width, area->width), minimum.x);
  kept.height = std::max(std::min(kept.height, area->height), minimum.y);
  if (kept.position) {
    kept.position = Point{inside(kept.position->x, kept.width, area->x, area->width),
                          inside(kept.position->y, kept.height, area->y, area->height)};
  }
  return kept;
}

void WindowStateTracker::configured(int width, int height, std::optional<Point> position) {
  if (maximized_or_fullscreen_) {
    return;
  }
  kept_.width = width;
  kept_.height = height;
  kept_.position = position;
}

void WindowStateTracker::state_changed(bool maximized, bool fullscreen) {
  maximized_or_fullscreen_ = maximized || fullscreen;
  if (!fullscreen) {
    kept_.maximized = maximized;
  }
}

}  // namespace larkpost::window
