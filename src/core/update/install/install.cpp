#include "core/update/install/install.h"

#include <stdlib.h>

#include <utility>

#include "core/support/base_directories.h"
#include "core/update/available_update.h"
#include "core/update/install/appimage_replacement.h"
#include "core/update/install/package_install.h"
#include "core/update/install/system_file.h"

namespace larkpost::update::install {
namespace {

// An unset variable gives std::nullopt, while one that is set but empty gives an empty string;
// callers can tell the two apart.
std::optional<std::string> environment_value(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

InstallEnvironment process_install_environment(std::string installed_program) {
  InstallEnvironment environment;
  environment.path = environment_value("PATH");
  environment.tmpdir = environment_value("TMPDIR");
  environment.cache_directory = support::user_directory(
      support::UserDirectory::cache, support::with_account_home(support::process_environment()));
  environment.installed_program = std::move(installed_program);
  environment.pkexec = system_file(environment.pkexec);
  environment.sudo = system_file(environment.sudo);
  environment.privileged_step = system_file(environment.privileged_step);
  return environment;
}

std::expected<void, std::string> install_update(PackageKind kind, const ReleaseClaim& claim,
                                                std::span<const std::byte> package,
                                                const InstallEnvironment& environment) {
  switch (kind) {
    case PackageKind::deb:
    case PackageKind::rpm:
      return install_system_package(kind, claim, package, environment);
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
  const bool system_package =
      update.package_kind == PackageKind::deb || update.package_kind == PackageKind::rpm;
  if (system_package && !has_package_format(update.package_kind, package)) {
    return std::unexpected(UpdateError{"invalid updater binary format"});
  }
  const ReleaseClaim claim{update.version, package_file_name(update.download_url),
                           update.signature};
  if (auto checked =
          check_release(update.package_kind, claim, update.current_version, package, update.pubkey);
      !checked) {
    return std::unexpected(UpdateError{std::move(checked.error())});
  }
  auto installed = install_update(update.package_kind, claim, package,
                                  process_install_environment(update.installed_program));
  if (!installed) {
    return std::unexpected(UpdateError{std::move(installed.error())});
  }
  return {};
}

}  // namespace larkpost::update::install
