#pragma once

#include <vector>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "services/window/screen_geometry.h"

namespace larkpost::services::window {

[[nodiscard]] MonitorInfo monitor_info(GdkMonitor* monitor);

// Every monitor of `display`, in GDK's order.
[[nodiscard]] std::vector<GdkMonitor*> monitors_of(GdkDisplay* display);

// The page's view of `monitor`, or null for none.
[[nodiscard]] nlohmann::json monitor_or_null(GdkMonitor* monitor);

}  // namespace larkpost::services::window
