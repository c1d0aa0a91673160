#pragma once

#include <memory>

#include "core/runtime/service.h"

namespace larkpost::services::menu {

// The "menu" service. No page of this product uses a native menu, so it handles no command and
// every call is answered "Command {} not found".
[[nodiscard]] std::unique_ptr<runtime::Service> make_menu_service();

}  // namespace larkpost::services::menu
