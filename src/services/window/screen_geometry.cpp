#include "services/window/screen_geometry.h"

namespace larkpost::services::window {

ScreenRect to_physical(ScreenRect logical, int scale) {
  return {logical.x * scale, logical.y * scale, logical.width * scale, logical.height * scale};
}

bool contains(const ScreenRect& rect, double x, double y) {
  // The left and top edges are inside and the right and bottom edges are outside, so two monitors
  // sharing an edge do not both claim a point: with x 0 and width 1920, 1919.5 is inside and 1920
  // is not.
  return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

nlohmann::json position_json(int x, int y) {
  return {{"x", x}, {"y", y}};
}

nlohmann::json size_json(int width, int height) {
  return {{"width", width}, {"height", height}};
}

nlohmann::json monitor_json(const MonitorInfo& monitor) {
  const ScreenRect geometry = to_physical(monitor.geometry, monitor.scale);
  const ScreenRect work_area = to_physical(monitor.work_area, monitor.scale);
  return {
      {"name", monitor.name ? nlohmann::json(*monitor.name) : nlohmann::json(nullptr)},
      {"size", size_json(geometry.width, geometry.height)},
      {"position", position_json(geometry.x, geometry.y)},
      {"scaleFactor", monitor.scale},
      {"workArea",
       {{"position", position_json(work_area.x, work_area.y)},
        {"size", size_json(work_area.width, work_area.height)}}},
  };
}

}  // namespace larkpost::services::window
