#pragma once

#include <memory>

#include "core/runtime/service.h"

namespace larkpost::services::resources {

// The "resources" service: "close" drops the resource that a page holds under the argument `rid`
// from the application's resource table.
[[nodiscard]] std::unique_ptr<runtime::Service> make_resources_service();

}  // namespace larkpost::services::resources
