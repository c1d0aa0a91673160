#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace larkpost::services::window {

// A rectangle on the screen. GDK gives logical pixels; pages get physical ones, the logical
// value times the scale factor.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

[[nodiscard]] ScreenRect to_physical(ScreenRect logical, int scale);

[[nodiscard]] bool contains(const ScreenRect& rect, double x, double y);

// {x, y} and {width, height} objects.
[[nodiscard]] nlohmann::json position_json(int x, int y);
[[nodiscard]] nlohmann::json size_json(int width, int height);

// A monitor as GDK describes it, in logical pixels.
struct MonitorInfo {
  std::optional<std::string> name;
  ScreenRect geometry;
  ScreenRect work_area;
  int scale = 1;
};

// The page's view of a monitor: {name, size, position, scaleFactor, workArea: {position, size}},
// sizes and positions in physical pixels, name null when the monitor has none.
[[nodiscard]] nlohmann::json monitor_json(const MonitorInfo& monitor);

}  // namespace larkpost::services::window
