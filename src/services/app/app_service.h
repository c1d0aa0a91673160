#pragma once

#include <memory>

#include "core/runtime/service.h"

namespace larkpost::services::app {

// The "app" service: the product's name, version and identifier from the configuration record,
// the runtime's own version ("shell_version"), the package kind, "supports_multiple_windows"
// (false), and "register_listener"/"remove_listener" for application events. No application
// event is raised on this platform, so those two only check their arguments.
[[nodiscard]] std::unique_ptr<runtime::Service> make_app_service();

}  // namespace larkpost::services::app
