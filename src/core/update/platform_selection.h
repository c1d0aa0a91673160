#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/update/manifest.h"
#include "core/update/package_kind.h"

namespace larkpost::update {

// The operating-system and architecture words of this build.
inline constexpr std::string_view kUpdaterOs = "linux";
inline constexpr std::string_view kUpdaterArch = "x86_64";

// Picks the download of a manifest for this machine.
//
// With a target override, the override is the platform key: the single form always has it; the
// platform form without it fails with "the platform `{}` was not found in the response
// `platforms` object". Without one, the candidates are "linux-x86_64-<kind name>" (when the
// kind is known) and "linux-x86_64", in that order; the first present wins, and when none is,
// the failure is "None of the fallback platforms `["linux-x86_64-deb", "linux-x86_64"]` were
// found in the response `platforms` object".
[[nodiscard]] std::expected<PlatformEntry, std::string> select_download(
    const Manifest& manifest, const std::optional<std::string>& target_override, PackageKind kind);

}  // namespace larkpost::update
