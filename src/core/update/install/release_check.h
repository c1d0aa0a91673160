#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/update/package_kind.h"

namespace larkpost::update::install {

// What an update says it installs: the manifest's version and the name of the package's file
// (the last segment of its download URL), with the manifest's signature of the package. The
// privileged step is told the same and checks it again.
struct ReleaseClaim {
  std::string version;
  std::string file_name;
  std::string signature;  // Base64 of the minisign signature file
};

// The file name a download URL ends in: its path's last segment, percent-decoded.
[[nodiscard]] std::string package_file_name(std::string_view url);

// Proves, before anything is written or anyone is asked for a password, that `package` is the
// release `claim` names, of this program, for a build of `kind`, and newer than
// `running_version`, against data signed with `pubkey` (Base64 of the minisign public-key file):
//  - the claimed version is newer than the running one: "version {} is not newer than the
//    running version {}";
//  - the signature verifies (its messages);
//  - a trusted comment of the form the publishing tool signs, "larkpost-desktop {version}
//    {file}", names the claimed version and file: "the signature is for version {} but the update
//    offers version {}", "the signature is for {} but the update's package is {}"; a comment of
//    another form is not read;
//  - deb and rpm: the package's own metadata names this program and the claimed version: "the
//    package is {} rather than larkpost-desktop", "the package is version {} but the update
//    offers version {}", or why it cannot be read.
[[nodiscard]] std::expected<void, std::string> check_release(PackageKind kind,
                                                             const ReleaseClaim& claim,
                                                             std::string_view running_version,
                                                             std::span<const std::byte> package,
                                                             std::string_view pubkey);

}  // namespace larkpost::update::install
