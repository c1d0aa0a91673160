/*
 * Answers the app service's commands, mostly from the configuration record and fixed values. A
 * call goes from handle to the row of kCommands with its name, whose function returns a JSON body
 * or an error text, and answer_from_table sends that as the reply before handle returns.
 */
#include "shell/services/app_service.h"

#include <array>
#include <cstdint>
#include <string>

#include "shell/channel.h"
#include "shell/services/bundle_type.h"
#include "shell/services/command_table.h"
#include "shell/shell.h"

namespace larkpost::shell {

namespace {

// Lives on the stack for one call and borrows the handle, so a command must not keep it for later
// work.
struct AppEnv {
  const AppHandle& app;
};

Outcome bundle_type_command(AppEnv&, const CommandCall&) {
  return nlohmann::json(bundle_type());
}

Outcome identifier(AppEnv& env, const CommandCall&) {
  return nlohmann::json(env.app.config().identifier);
}

Outcome product_name(AppEnv& env, const CommandCall&) {
  return nlohmann::json(env.app.config().product_name);
}

Outcome version(AppEnv& env, const CommandCall&) {
  return nlohmann::json(env.app.config().version);
}

Outcome shell_version(AppEnv&, const CommandCall&) {
  return nlohmann::json(kShellVersion);
}

Outcome supports_multiple_windows(AppEnv&, const CommandCall&) {
  return nlohmann::json(false);
}

// The event is checked before the handler, so a call with both wrong reports the event.
Outcome register_listener(AppEnv& env, const CommandCall& call) {
  auto event = required_arg<std::string>(call, "event");
  if (!event) {
    return std::unexpected(event.error());
  }
  auto handler = Channel::from_arg(env.app, call, "handler");
  if (!handler) {
    return std::unexpected(handler.error());
  }
  return nlohmann::json(nullptr);
}

Outcome remove_listener(AppEnv&, const CommandCall& call) {
  auto event = required_arg<std::string>(call, "event");
  if (!event) {
    return std::unexpected(event.error());
  }
  // Read as 32 bits to match Channel ids; -1, 1.5 or 4294967296 is an argument error instead of
  // wrapping to another id.
  auto channel_id = whole_number_arg<std::uint32_t>(call, "channelId");
  if (!channel_id) {
    return std::unexpected(channel_id.error());
  }
  return nlohmann::json(nullptr);
}

// Names are bare here, without "plugin:app|". The size must equal the number of rows: a larger one
// would compile and leave rows with a null function.
constexpr std::array<CommandRow<AppEnv>, 8> kCommands{{
    {"bundle_type", bundle_type_command},
    {"identifier", identifier},
    {"name", product_name},
    {"register_listener", register_listener},
    {"remove_listener", remove_listener},
    {"shell_version", shell_version},
    {"supports_multiple_windows", supports_multiple_windows},
    {"version", version},
}};

class AppService final : public Service {
 public:
  std::string_view name() const override { return "app"; }

  bool handle(const AppHandle& app, const CommandCall& call, const Reply& reply) override {
    AppEnv env{app};
    // AppEnv is spelt out because the array converts to a span only when the template argument is
    // not deduced.
    return answer_from_table<AppEnv>(kCommands, env, call, reply);
  }
};

}  // namespace

std::unique_ptr<Service> make_app_service() {
  return std::make_unique<AppService>();
}

}  // namespace larkpost::shell
