#include "core/update/package_kind.h"

#include <cstring>

namespace larkpost::update {

namespace {

// Reading the marker through this volatile reference keeps the compiler from folding the
// letters into the code at build time; only the bytes in the image decide.
const char* const volatile marker_reference = larkpost_package_kind_marker;

constexpr std::size_t kMarkerLength = 27;
constexpr std::size_t kLettersOffset = 24;

}  // namespace

PackageKind package_kind_from_marker(std::string_view marker) {
  if (marker.size() != kMarkerLength) {
    return PackageKind::unknown;
  }
  const std::string_view letters = marker.substr(kLettersOffset);
  if (letters == "DEB")
    return PackageKind::deb;
  if (letters == "RPM")
    return PackageKind::rpm;
  if (letters == "APP")
    return PackageKind::appimage;
  if (letters == "MSI")
    return PackageKind::msi;
  if (letters == "NSS")
    return PackageKind::nsis;
  return PackageKind::unknown;
}

PackageKind current_package_kind() {
  const char* marker = marker_reference;
  // A packager that wrote over the terminator leaves no 27-character text: unknown.
  return package_kind_from_marker(
      std::string_view(marker, strnlen(marker, sizeof larkpost_package_kind_marker)));
}

std::string_view package_kind_name(PackageKind kind) {
  switch (kind) {
    case PackageKind::deb:
      return "deb";
    case PackageKind::rpm:
      return "rpm";
    case PackageKind::appimage:
      return "appimage";
    case PackageKind::msi:
      return "msi";
    case PackageKind::nsis:
      return "nsis";
    case PackageKind::unknown:
      break;
  }
  return "unknown";
}

}  // namespace larkpost::update
