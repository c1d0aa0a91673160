#pragma once

#include <cstdint>
#include <string_view>

// The package-kind marker (package_kind_marker.cpp). It is part of the executable file, which
// the packaging step rewrites, even where the code that reads it lives in the program's
// program library: the executable exports it and the library finds it there when it is opened.
extern "C" const char larkpost_package_kind_marker[28];

namespace larkpost::update {

// The largest package of any kind an update may be: the download takes no more, and the privileged
// install step reads no more.
inline constexpr std::uint64_t kMaxPackageSize = std::uint64_t{1} << 30;

// How this copy of the program was packaged.
enum class PackageKind { deb, rpm, appimage, msi, nsis, unknown };

// The kind a marker text names: the three letters after its first 24 characters, for a text of
// exactly 27 characters; unknown otherwise.
[[nodiscard]] PackageKind package_kind_from_marker(std::string_view marker);

// The kind named by the package-kind marker in this program's read-only data, read from memory at
// every call so that a marker patched in the finished file is what counts. The marker is the
// 24 characters "__LARKPOST_PACKAGE_KIND_" followed by "DEB"; the packaging step finds that
// prefix in the finished executable (it occurs there once) and overwrites the three letters after
// it with "RPM", "APP", "MSI" or "NSS".
[[nodiscard]] PackageKind current_package_kind();

// The name of a kind in URLs and platform keys: "deb", "rpm", "appimage", "msi", "nsis" or
// "unknown".
[[nodiscard]] std::string_view package_kind_name(PackageKind kind);

}  // namespace larkpost::update
