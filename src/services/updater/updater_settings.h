#pragma once

#include <expected>
#include <string>

#include "core/runtime/app_handle.h"
#include "core/update/update_checker.h"
#include "core/update/update_config.h"

namespace larkpost::services::updater {

// What the updater service reads once at start-up, kept as application state so the page
// commands and the background task build their checkers from it.
struct UpdaterSettings {
  update::UpdateConfig config;
  std::string app_version;
  update::ProgramFacts program;
};

// A checker from the service's settings with the given options (the defaults are the background
// task's). Fails like UpdateChecker::create, and with "the updater service is not initialised"
// when the service never read its settings.
[[nodiscard]] std::expected<update::UpdateChecker, update::UpdateError> make_update_checker(
    const runtime::AppHandle& app, update::CheckOptions options = {});

}  // namespace larkpost::services::updater
