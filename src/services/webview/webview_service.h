#pragma once

#include <memory>

#include "core/runtime/service.h"
#include "gui/window_access.h"

namespace larkpost::shell {

// The "webview" service: the web views that exist, a web view's position and size inside its
// window, and "internal_toggle_devtools", which opens or closes the web inspector of the calling
// web view. Position and size take an optional "label" argument naming the web view; without it
// they read the calling one. Reads web views through `access` on the main thread.
[[nodiscard]] std::unique_ptr<Service> make_webview_service(WindowAccess& access);

}  // namespace larkpost::shell
