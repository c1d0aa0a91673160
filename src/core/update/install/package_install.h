#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "core/update/install/install.h"

namespace larkpost::update::install {

// The deb or rpm half of install(): checks the package's signature bytes, then hands it to the
// package tool with administrator rights. `procedure` is deb or rpm.
[[nodiscard]] std::expected<void, std::string> install_system_package(
    InstallProcedure procedure, std::span<const std::byte> package,
    const InstallEnvironment& environment);

}  // namespace larkpost::update::install
