#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "services/os/distro_version.h"

namespace larkpost::services::os {

// The version that `lsb_release -a` output names: the word after "Release:" ("rolling" is the
// rolling form; no word, or one beginning or ending with ".", is unknown; else parse_version_text).
// nullopt when the output has no "Distributor ID:", so that the release files decide.
[[nodiscard]] std::optional<DistroVersion> version_from_lsb_release(std::string_view output);

// The version that the release files under `root` name. They are tried in this order, skipping
// any that is missing, not UTF-8 text, or fails its identification check:
// etc/os-release (its ID must be a recognised distribution; VERSION_ID), etc/mariner-release (the
// word after "CBL-Mariner"), etc/centos-release, etc/fedora-release (the word after "release"),
// etc/alpine-release (the whole trimmed content), etc/redhat-release (the word after "release").
// The first file that passes decides; unknown when it yields nothing or when no file passes.
[[nodiscard]] DistroVersion version_from_release_files(const std::filesystem::path& root);

// The distribution version from the output of `lsb_release -a` (nullopt when it could not be
// started) when it names a distributor, else from the release files under `root`.
[[nodiscard]] DistroVersion distro_version(const std::optional<std::string>& lsb_output,
                                           const std::filesystem::path& root);

}  // namespace larkpost::services::os
