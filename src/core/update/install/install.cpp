/*
 * Gathers the process settings an installation needs and sends each package to the procedure for
 * its kind. The overload for an available update builds the environment afresh, calls the general
 * overload with it and wraps a failure's text in an UpdateError.
 */
#include "core/update/install/install.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "core/update/available_update.h"
#include "core/update/install/appimage_replacement.h"
#include "core/update/install/package_install.h"

namespace larkpost::update::install {
namespace {

// An unset variable gives std::nullopt, while one that is set but empty gives an empty string;
// callers can tell the two apart.
std::optional<std::string> environment_value(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> home_directory() {
  if (auto home = environment_value("HOME"); home && !home->empty()) {
    return home;
  }
  // sysconf returns -1 when the system states no size, and 16384 bytes are used then.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 even when the user has no entry, so `found` must be checked too. The
  // strings it yields point into `buffer`, hence the copy made before returning.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

InstallEnvironment process_install_environment(std::string installed_program) {
  // `files` is not assigned here, so it keeps its defaults, the real system calls.
  InstallEnvironment environment;
  environment.path = environment_value("PATH");
  environment.tmpdir = environment_value("TMPDIR");
  environment.xdg_cache_home = environment_value("XDG_CACHE_HOME");
  environment.home = home_directory();
  environment.installed_program = std::move(installed_program);
  return environment;
}

std::expected<void, std::string> install_update(PackageKind kind,
                                                std::span<const std::byte> package,
                                                const InstallEnvironment& environment) {
  switch (kind) {
    case PackageKind::deb:
    case PackageKind::rpm:
      return install_system_package(kind, package, environment);
    // These kinds leave the switch and share the replacement below, as does a value outside the
    // enumerators.
    case PackageKind::appimage:
    case PackageKind::msi:
    case PackageKind::nsis:
    case PackageKind::unknown:
      break;
  }
  return replace_appimage(package, environment);
}

std::expected<void, UpdateError> install_update(const AvailableUpdate& update,
                                                std::span<const std::byte> package) {
  auto installed = install_update(update.package_kind, package,
                                  process_install_environment(update.installed_program));
  if (!installed) {
    return std::unexpected(UpdateError{std::move(installed.error())});
  }
  return {};
}

}  // namespace larkpost::update::install
