#pragma once

#include <memory>

#include "core/runtime/app_handle.h"
#include "core/runtime/resource_table.h"

namespace larkpost::shell {

// The application's resource table, created on first use. Call from service initialisation (on
// the main thread), so that two services never create it at the same time.
std::shared_ptr<ResourceTable> shared_resources(const AppHandle& app);

}  // namespace larkpost::shell
