/*
 * Joins the updater's types to the installer: the package kind is mapped to an install procedure,
 * the environment is built from `installed_program`, and the installer's error is wrapped in an
 * UpdateError. download_and_install() sends the downloaded bytes down the same path.
 */
#include "core/update/installation.h"

#include "core/update/install/install.h"

namespace larkpost::update {

namespace {

install::InstallProcedure procedure_for(PackageKind kind) {
  switch (kind) {
    case PackageKind::deb:
      return install::InstallProcedure::deb;
    case PackageKind::rpm:
      return install::InstallProcedure::rpm;
    // Kinds other than deb and rpm, including one added later, end up with the AppImage procedure.
    default:
      return install::InstallProcedure::appimage;
  }
}

}  // namespace

std::expected<void, UpdateError> install_update(const AvailableUpdate& update,
                                                std::span<const std::byte> package) {
  auto installed = install::install(procedure_for(update.package_kind), package,
                                    install::process_install_environment(update.installed_program));
  if (!installed) {
    return std::unexpected(UpdateError{std::move(installed.error())});
  }
  return {};
}

std::expected<void, UpdateError> download_and_install(const AvailableUpdate& update,
                                                      const ProgressCallback& on_progress,
                                                      const FinishCallback& on_finish) {
  auto package = download(update, on_progress, on_finish);
  // A failed download returns here, so nothing reaches the installer.
  if (!package) {
    return std::unexpected(std::move(package.error()));
  }
  return install_update(update, *package);
}

}  // namespace larkpost::update
