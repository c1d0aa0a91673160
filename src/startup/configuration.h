#pragma once

#include "core/runtime/config_record.h"
#include "core/runtime/context.h"

namespace larkpost::startup {

// The application's built-in description of itself, from constants and build settings.
[[nodiscard]] runtime::ConfigRecord make_config_record();

[[nodiscard]] runtime::PackageInfo make_package_info();

}  // namespace larkpost::startup
