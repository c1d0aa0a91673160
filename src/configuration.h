#pragma once

#include "shell/config_record.h"
#include "shell/context.h"

namespace larkpost {

// The application's built-in description of itself, from constants and build settings.
[[nodiscard]] shell::ConfigRecord make_config_record();

[[nodiscard]] shell::PackageInfo make_package_info();

}  // namespace larkpost
