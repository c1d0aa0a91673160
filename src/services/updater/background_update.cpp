#include "services/updater/background_update.h"

#include <iostream>

#include "core/update/download.h"
#include "core/update/install/install.h"
#include "services/updater/updater_settings.h"

namespace larkpost::services::updater {

namespace {

void report_failure(std::ostream& errors, const update::UpdateError& error) {
  // One write, so the line cannot interleave with another thread's output.
  errors << ("updater install failed: " + error.message + "\n") << std::flush;
}

}  // namespace

void start_background_update(const runtime::AppHandle& app) {
  app.spawn([app] { run_background_update(app, std::cerr); });
}

void run_background_update(const runtime::AppHandle& app, std::ostream& errors) {
  auto checker = make_update_checker(app);
  if (!checker) {
    return;
  }
  auto outcome = checker->check();
  if (!outcome || !*outcome) {
    return;
  }
  const update::AvailableUpdate& update = **outcome;
  auto package = update::download(
      update, [](std::size_t, std::optional<std::uint64_t>) {}, [] {});
  if (!package) {
    report_failure(errors, package.error());
    return;
  }
  if (auto installed = update::install::install_update(update, *package); !installed) {
    report_failure(errors, installed.error());
  }
}

}  // namespace larkpost::services::updater
