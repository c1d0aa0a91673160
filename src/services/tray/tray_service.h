#pragma once

#include <memory>

#include "core/runtime/service.h"
#include "gui/window_access.h"

namespace larkpost::services::tray {

// The "tray" service on the application's single status-area icon: "new" answers that icon's id,
// "get_by_id" and "remove_by_id" find and hide it, and the setters change its title, tooltip,
// picture (an image resource) and visibility. The icon has no menu. Reads the icon through
// `access` on the main thread.
[[nodiscard]] std::unique_ptr<runtime::Service> make_tray_service(gui::WindowAccess& access);

}  // namespace larkpost::services::tray
