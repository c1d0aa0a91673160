#pragma once

#include <ostream>

#include "core/runtime/app_handle.h"

namespace larkpost::services::updater {

// Hands run_background_update, writing to standard error, to the task runner and returns at once;
// nobody waits for the task.
void start_background_update(const runtime::AppHandle& app);

// The once-per-start update: check with the service's default settings, and when a release is
// offered, download, verify and install it. Blocks until done. Check failures and "no update" end
// it silently; a failed download, verification or installation writes the one line
// "updater install failed: {message}" to `errors`.
void run_background_update(const runtime::AppHandle& app, std::ostream& errors);

}  // namespace larkpost::services::updater
