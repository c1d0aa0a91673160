/*
 * Exposes the update commands as a shell service. Initialisation checks the configuration section
 * and stores the resulting settings in the application's managed state, so the service object
 * itself holds no data. Calls are then matched by name in a fixed table and passed on with the
 * application handle and the reply.
 */
#include "update/updater_service.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "shell/resource_table.h"
#include "update/package_kind.h"
#include "update/update_config.h"
#include "update/updater_commands.h"
#include "update/updater_settings.h"

namespace larkpost::update {

namespace {

struct Command {
  std::string_view name;
  void (*run)(const shell::AppHandle&, const shell::CommandCall&, const shell::Reply&);
};

constexpr std::array kCommands = {
    Command{"check", commands::check},
    Command{"download", commands::download},
    Command{"download_and_install", commands::download_and_install},
    Command{"install", commands::install},
};

class UpdaterService : public shell::Service {
 public:
  std::string_view name() const override { return "updater"; }

  std::expected<void, std::string> initialise(const shell::AppHandle& app,
                                              const nlohmann::json* section) override {
    auto config = read_update_config(section);
    if (!config) {
      return std::unexpected(config.error());
    }
    // This must run before the configuration is moved into the settings; a failure here leaves no
    // settings registered.
    if (auto secure = require_secure_endpoints(*config); !secure) {
      return std::unexpected(secure.error());
    }
    // An unset variable becomes nullopt; a set one is copied, so the settings do not point into
    // the environment.
    const char* appimage = std::getenv("APPIMAGE");
    app.manage(std::make_shared<UpdaterSettings>(UpdaterSettings{
        std::move(*config),
        app.config().version,
        ProgramFacts{current_package_kind(),
                     appimage != nullptr ? std::optional<std::string>(appimage) : std::nullopt},
    }));
    // A table registered earlier is reused, so that holders of resources keep sharing one table.
    if (!app.state<shell::ResourceTable>()) {
      app.manage(std::make_shared<shell::ResourceTable>());
    }
    return {};
  }

  bool handle(const shell::AppHandle& app, const shell::CommandCall& call,
              const shell::Reply& reply) override {
    for (const Command& command : kCommands) {
      // Whole names are compared, so "download_and_install" does not match the "download" row.
      if (command.name == call.command) {
        command.run(app, call, reply);
        return true;
      }
    }
    // No reply is sent for an unknown command; false tells the caller it was not handled.
    return false;
  }
};

}  // namespace

std::unique_ptr<shell::Service> make_updater_service() {
  return std::make_unique<UpdaterService>();
}

}  // namespace larkpost::update
