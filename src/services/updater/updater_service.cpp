/*
 * Offers the updater's page commands and, at start-up, turns a configuration section into the
 * shared state those commands run on. The section is parsed, then its endpoints are checked, and
 * only after both succeed are the settings published. A failure at either step returns its error
 * text and publishes nothing.
 */
#include "services/updater/updater_service.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/runtime/resource_table.h"
#include "core/update/package_kind.h"
#include "core/update/update_config.h"
#include "services/updater/updater_commands.h"
#include "services/updater/updater_settings.h"

namespace larkpost::update {

namespace {

// Lives as long as the program, so the span from commands() stays valid without the service owning
// the table.
const std::vector<shell::Command> kCommands = {
    {"check", shell::Callers::main_window, commands::check},
    {"download", shell::Callers::main_window, commands::download},
    {"download_and_install", shell::Callers::main_window, commands::download_and_install},
    {"install", shell::Callers::main_window, commands::install},
};

class UpdaterService : public shell::Service {
 public:
  std::string_view name() const override { return "updater"; }
  std::span<const shell::Command> commands() const override { return kCommands; }

  std::expected<void, std::string> initialise(const shell::AppHandle& app,
                                              const nlohmann::json* section) override {
    auto config = read_update_config(section);
    if (!config) {
      return std::unexpected(config.error());
    }
    if (auto secure = require_secure_endpoints(*config); !secure) {
      return std::unexpected(secure.error());
    }
    // An unset variable gives null and becomes an empty optional, while one set to nothing gives
    // an optional holding an empty string.
    const char* appimage = std::getenv("APPIMAGE");
    // config is moved from in this statement, so each check that reads it has to come before.
    app.manage(std::make_shared<UpdaterSettings>(UpdaterSettings{
        std::move(*config),
        app.config().version,
        ProgramFacts{current_package_kind(),
                     appimage != nullptr ? std::optional<std::string>(appimage) : std::nullopt},
    }));
    // The page commands keep offered releases and downloaded packages there.
    shell::shared_resources(app);
    return {};
  }
};

}  // namespace

std::unique_ptr<shell::Service> make_updater_service() {
  return std::make_unique<UpdaterService>();
}

}  // namespace larkpost::update
