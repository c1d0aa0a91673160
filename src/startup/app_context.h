#pragma once

#include "core/runtime/context.h"

namespace larkpost {

// Builds the application context: the record, the embedded asset table, the icon images and the
// package information. Runs once, on the context-building thread.
[[nodiscard]] shell::Context build_app_context();

}  // namespace larkpost
