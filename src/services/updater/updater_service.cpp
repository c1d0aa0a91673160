#include "services/updater/updater_service.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/runtime/resource_table.h"
#include "core/update/package_kind.h"
#include "core/update/update_config.h"
#include "services/updater/updater_commands.h"
#include "services/updater/updater_settings.h"

namespace larkpost::services::updater {

namespace {

const std::vector<runtime::Command> kCommands = {
    {"check", runtime::Callers::main_window, commands::check},
    {"download", runtime::Callers::main_window, commands::download},
    {"download_and_install", runtime::Callers::main_window, commands::download_and_install},
    {"install", runtime::Callers::main_window, commands::install},
};

class UpdaterService : public runtime::Service {
 public:
  std::string_view name() const override { return "updater"; }
  std::span<const runtime::Command> commands() const override { return kCommands; }

  std::expected<void, std::string> initialise(const runtime::AppHandle& app,
                                              const nlohmann::json* section) override {
    auto config = update::read_update_config(section);
    if (!config) {
      return std::unexpected(config.error());
    }
    if (auto secure = update::require_secure_endpoints(*config); !secure) {
      return std::unexpected(secure.error());
    }
    const auto variable = [](const char* name) {
      const char* value = std::getenv(name);
      return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    app.manage(std::make_shared<UpdaterSettings>(UpdaterSettings{
        std::move(*config),
        app.config().version,
        update::ProgramFacts{update::current_package_kind(), variable("APPIMAGE"),
                             variable("SSL_CERT_FILE")},
    }));
    // The page commands keep offered releases and downloaded packages there.
    runtime::shared_resources(app);
    return {};
  }
};

}  // namespace

std::unique_ptr<runtime::Service> make_updater_service() {
  return std::make_unique<UpdaterService>();
}

}  // namespace larkpost::services::updater
