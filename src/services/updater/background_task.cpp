/*
 * Checks once for a release and, when one is offered, downloads and installs it through a single
 * call whose failure is written to `errors`.
 */
#include "services/updater/background_task.h"

#include "core/update/installation.h"
#include "services/updater/updater_settings.h"

namespace larkpost::update {

void run_background_update(const shell::AppHandle& app, std::ostream& errors) {
  auto checker = make_update_checker(app);
  if (!checker) {
    return;
  }
  auto outcome = checker->check();
  // The first test catches a failed check, the second a check that found no release.
  if (!outcome || !*outcome) {
    return;
  }
  auto installed = download_and_install(
      **outcome, [](std::size_t, std::optional<std::uint64_t>) {}, [] {});
  if (!installed) {
    // One write, so the line cannot interleave with another thread's output.
    errors << ("updater install failed: " + installed.error().message + "\n") << std::flush;
  }
}

}  // namespace larkpost::update
