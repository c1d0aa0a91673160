#pragma once

#include <memory>

#include "core/runtime/service.h"

namespace larkpost::shell {

// The "resources" service: "close" drops the resource that a page holds under the argument `rid`
// from the application's resource table.
[[nodiscard]] std::unique_ptr<Service> make_resources_service();

}  // namespace larkpost::shell
