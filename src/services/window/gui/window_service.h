#pragma once

#include <memory>

#include "core/runtime/service.h"
#include "gui/window_access.h"

namespace larkpost::services::window {

// The "window" service: read-only queries of a window's state (sizes, positions, flags, title,
// theme, monitors) answered from the GTK window, and "internal_toggle_maximize" for the calling
// window. Queries take an optional "label" argument naming the window; without it they read the
// calling window. Reads windows through `access` on the main thread.
[[nodiscard]] std::unique_ptr<runtime::Service> make_window_service(gui::WindowAccess& access);

}  // namespace larkpost::services::window
