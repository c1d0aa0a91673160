#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

namespace larkpost::update::install {

// What a package says it is, in its own signed metadata.
struct PackageIdentity {
  std::string name;
  std::string version;
};

// The "Package" and "Version" fields of a Debian package's control file (the "control" entry of
// its control.tar member, compressed or not). Fails with "the package's control data cannot be
// read: {}" when the archive reader cannot read it, and with "the package has no control data"
// when no member, entry or field gives them; the control member may hold at most 16 MiB and the
// control file at most 1 MiB.
[[nodiscard]] std::expected<PackageIdentity, std::string> deb_identity(
    std::span<const std::byte> package);

// The name and version tags of an RPM package's header, read after its lead and signature header;
// every offset and count is checked against the package's size. Fails with "the package's RPM
// header cannot be read".
[[nodiscard]] std::expected<PackageIdentity, std::string> rpm_identity(
    std::span<const std::byte> package);

}  // namespace larkpost::update::install
