#include "services/window/gui/monitors.h"

namespace larkpost::services::window {

namespace {

ScreenRect rect(const GdkRectangle& r) {
  return {r.x, r.y, r.width, r.height};
}

}  // namespace

MonitorInfo monitor_info(GdkMonitor* monitor) {
  MonitorInfo info;
  // GDK may know no model, in which case name stays empty and the page gets null.
  if (const char* model = gdk_monitor_get_model(monitor)) {
    info.name = model;
  }
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  info.geometry = rect(area);
  gdk_monitor_get_workarea(monitor, &area);
  info.work_area = rect(area);
  info.scale = gdk_monitor_get_scale_factor(monitor);
  return info;
}

std::vector<GdkMonitor*> monitors_of(GdkDisplay* display) {
  std::vector<GdkMonitor*> monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    // GDK returns null for an index it does not have; skipping it means callers need no null
    // check.
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) {
      monitors.push_back(monitor);
    }
  }
  return monitors;
}

nlohmann::json monitor_or_null(GdkMonitor* monitor) {
  return monitor != nullptr ? monitor_json(monitor_info(monitor)) : nlohmann::json(nullptr);
}

}  // namespace larkpost::services::window
