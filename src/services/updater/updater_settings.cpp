/*
 * Builds an update checker from the settings held as application state, returning an error when
 * there are none.
 */
#include "services/updater/updater_settings.h"

namespace larkpost::update {

std::expected<UpdateChecker, UpdateError> make_update_checker(const shell::AppHandle& app,
                                                              CheckOptions options) {
  const auto settings = app.state<UpdaterSettings>();
  if (!settings) {
    return std::unexpected(UpdateError{"the updater service is not initialised"});
  }
  // Only options is moved, as the shared settings must stay intact for later checkers.
  return UpdateChecker::create(settings->config, settings->app_version, std::move(options),
                               settings->program);
}

}  // namespace larkpost::update
