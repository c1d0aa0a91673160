#pragma once

#include "core/runtime/context.h"

namespace larkpost::startup {

// Builds the application context: the record, the embedded asset table, the icon images and the
// package information. Runs once, on the context-building thread.
[[nodiscard]] runtime::Context build_app_context();

}  // namespace larkpost::startup
