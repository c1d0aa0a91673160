#include "services/updater/updater_settings.h"

namespace larkpost::services::updater {

std::expected<update::UpdateChecker, update::UpdateError> make_update_checker(
    const runtime::AppHandle& app, update::CheckOptions options) {
  const auto settings = app.state<UpdaterSettings>();
  if (!settings) {
    return std::unexpected(update::UpdateError{"the updater service is not initialised"});
  }
  return update::UpdateChecker::create(settings->config, settings->app_version, std::move(options),
                                       settings->program);
}

}  // namespace larkpost::services::updater
