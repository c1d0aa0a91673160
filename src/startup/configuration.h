#pragma once

#include "core/runtime/config_record.h"
#include "core/runtime/context.h"

namespace larkpost {

// The application's built-in description of itself, from constants and build settings.
[[nodiscard]] shell::ConfigRecord make_config_record();

[[nodiscard]] shell::PackageInfo make_package_info();

}  // namespace larkpost
