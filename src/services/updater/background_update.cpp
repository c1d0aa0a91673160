#include "services/updater/background_update.h"

#include <iostream>

#include "core/support/test_events.h"
#include "core/update/download.h"
#include "core/update/install/install.h"
#include "services/updater/updater_settings.h"

namespace larkpost::services::updater {

namespace {

// How the task ended, in the test hooks' log: "no updater", "check failed" (never reported
// otherwise), "no update", "failed" or "installed".
void record_end(const char* outcome) {
  if constexpr (support::kTestHooks) {
    support::record_test_event({{"event", "update"}, {"outcome", outcome}});
  }
}

void report_failure(std::ostream& errors, const std::string& message) {
  // One write, so the line cannot interleave with another thread's output.
  errors << ("updater install failed: " + message + "\n") << std::flush;
  record_end("failed");
}

}  // namespace

void start_background_update(const runtime::AppHandle& app) {
  app.spawn([](std::string message) { report_failure(std::cerr, message); },
            [app] { run_background_update(app, std::cerr); });
}

void run_background_update(const runtime::AppHandle& app, std::ostream& errors) {
  auto checker = make_update_checker(app);
  if (!checker) {
    record_end("no updater");
    return;
  }
  auto outcome = checker->check();
  if (!outcome || !*outcome) {
    record_end(outcome ? "no update" : "check failed");
    return;
  }
  const update::AvailableUpdate& update = **outcome;
  auto package = update::download(
      update, [](std::size_t, std::optional<std::uint64_t>) {}, [] {});
  if (!package) {
    report_failure(errors, package.error().message);
    return;
  }
  if (auto installed = update::install::install_update(update, *package); !installed) {
    report_failure(errors, installed.error().message);
    return;
  }
  record_end("installed");
}

}  // namespace larkpost::services::updater
