#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "core/update/install/install.h"

namespace larkpost::update::install {

// Whether `package` carries the signature bytes of a `kind` package (deb or rpm).
[[nodiscard]] bool has_package_format(PackageKind kind, std::span<const std::byte> package);

// The deb and rpm procedure of install_update(): checks the package's signature bytes, then hands
// it, with `claim`, to the privileged step with administrator rights. `kind` is deb or rpm.
[[nodiscard]] std::expected<void, std::string> install_system_package(
    PackageKind kind, const ReleaseClaim& claim, std::span<const std::byte> package,
    const InstallEnvironment& environment);

}  // namespace larkpost::update::install
