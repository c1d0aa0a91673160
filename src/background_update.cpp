/*
 * Spawns a task that holds its own copy of the app handle.
 */
#include "background_update.h"

namespace larkpost {

void start_background_update(const shell::AppHandle& app) {
  app.spawn([app] { (void)app; });
}

}  // namespace larkpost
