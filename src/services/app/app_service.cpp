#include "services/app/app_service.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/runtime/channel.h"
#include "core/runtime/command_args.h"
#include "core/runtime/runtime.h"
#include "services/app/bundle_type.h"

namespace larkpost::services::app {

namespace {

struct AppEnv {
  const runtime::AppHandle& app;
};

runtime::Outcome bundle_type_command(AppEnv&, const runtime::CommandCall&) {
  return nlohmann::json(bundle_type());
}

runtime::Outcome identifier(AppEnv& env, const runtime::CommandCall&) {
  return nlohmann::json(env.app.config().identifier);
}

runtime::Outcome product_name(AppEnv& env, const runtime::CommandCall&) {
  return nlohmann::json(env.app.config().product_name);
}

runtime::Outcome version(AppEnv& env, const runtime::CommandCall&) {
  return nlohmann::json(env.app.config().version);
}

runtime::Outcome shell_version(AppEnv&, const runtime::CommandCall&) {
  return nlohmann::json(runtime::kRuntimeVersion);
}

runtime::Outcome supports_multiple_windows(AppEnv&, const runtime::CommandCall&) {
  return nlohmann::json(false);
}

runtime::Outcome register_listener(AppEnv& env, const runtime::CommandCall& call) {
  auto event = runtime::required_arg<std::string>(call, "event");
  if (!event) {
    return std::unexpected(event.error());
  }
  auto handler = runtime::Channel::from_arg(env.app, call, "handler");
  if (!handler) {
    return std::unexpected(handler.error());
  }
  return nlohmann::json(nullptr);
}

runtime::Outcome remove_listener(AppEnv&, const runtime::CommandCall& call) {
  auto event = runtime::required_arg<std::string>(call, "event");
  if (!event) {
    return std::unexpected(event.error());
  }
  auto channel_id = runtime::whole_number_arg<std::uint32_t>(call, "channelId");
  if (!channel_id) {
    return std::unexpected(channel_id.error());
  }
  return nlohmann::json(nullptr);
}

class AppService final : public runtime::Service {
 public:
  AppService() {
    const auto on_app =
        runtime::synchronous<AppEnv>([](const runtime::AppHandle& app) { return AppEnv{app}; });
    const auto granted = runtime::Callers::main_window;
    commands_ = {
        {"bundle_type", granted, on_app(bundle_type_command)},
        {"identifier", granted, on_app(identifier)},
        {"name", granted, on_app(product_name)},
        {"register_listener", granted, on_app(register_listener)},
        {"remove_listener", granted, on_app(remove_listener)},
        {"shell_version", granted, on_app(shell_version)},
        {"supports_multiple_windows", granted, on_app(supports_multiple_windows)},
        {"version", granted, on_app(version)},
    };
  }

  std::string_view name() const override { return "app"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  std::vector<runtime::Command> commands_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_app_service() {
  return std::make_unique<AppService>();
}

}  // namespace larkpost::services::app
