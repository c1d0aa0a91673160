#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "core/update/install/install.h"

namespace larkpost::update::install {

// The deb and rpm procedure of install_update(): checks the package's signature bytes, then hands
// it to the package tool with administrator rights. `kind` is deb or rpm.
[[nodiscard]] std::expected<void, std::string> install_system_package(
    PackageKind kind, std::span<const std::byte> package, const InstallEnvironment& environment);

}  // namespace larkpost::update::install
