#pragma once

#include <memory>

#include "core/runtime/service.h"
#include "gui/window_access.h"

namespace larkpost::services::webview {

// The "webview" service: the web views that exist, a web view's position and size inside its
// window, and "internal_toggle_devtools", which opens or closes the web inspector of the calling
// web view. Position and size take an optional "label" argument naming the web view; without it
// they read the calling one. Reads web views through `access` on the main thread.
[[nodiscard]] std::unique_ptr<runtime::Service> make_webview_service(gui::WindowAccess& access);

}  // namespace larkpost::services::webview
