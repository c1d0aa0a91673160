#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "update/install/install.h"

namespace larkpost::update::install {

// The appimage half of install(): replaces the installed program with the package, keeping the
// old program as a backup on the same file system until the new one is in place.
[[nodiscard]] std::expected<void, std::string> replace_appimage(
    std::span<const std::byte> package, const InstallEnvironment& environment);

}  // namespace larkpost::update::install
