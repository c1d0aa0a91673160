/*
 * Spawns the update task with its own copy of the app handle, since the task can outlast the
 * caller's.
 */
#include "startup/background_update.h"

#include <iostream>

#include "services/updater/background_task.h"

namespace larkpost {

void start_background_update(const shell::AppHandle& app) {
  app.spawn([app] { update::run_background_update(app, std::cerr); });
}

}  // namespace larkpost
