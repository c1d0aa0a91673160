#pragma once

#include <functional>

#include "core/runtime/app_handle.h"

namespace larkpost::runtime {

// Called once on the main thread, right after the application has created the windows of the
// record.
using SetupHook = std::function<void(const AppHandle&)>;

}  // namespace larkpost::runtime
