#pragma once

#include "core/runtime/app_handle.h"

namespace larkpost {

// Hands the once-per-start update task to the task runner and returns at once; nobody waits
// for the task.
void start_background_update(const shell::AppHandle& app);

}  // namespace larkpost
