#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "core/update/install/install.h"

namespace larkpost::update::install {

// install_update()'s procedure for every kind but deb and rpm: replaces the installed program with
// the package in one atomic step once the new program is complete on disk, keeping the old program
// as a backup on the same file system until that step is durable.
[[nodiscard]] std::expected<void, std::string> replace_appimage(
    std::span<const std::byte> package, const InstallEnvironment& environment);

}  // namespace larkpost::update::install
