/*
 * Answers page commands about the application from its configuration record, from constants and
 * from bundle_type. The constructor wraps each handler with a function that builds an AppEnv from
 * the application handle, and puts the results in the table that commands() exposes. Handlers
 * return a JSON value or an error and keep no state between calls. The two listener commands read
 * their arguments in order, stop at the first bad one and otherwise answer null.
 */
#include "services/app/app_service.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/runtime/channel.h"
#include "core/runtime/command_args.h"
#include "core/runtime/runtime.h"
#include "services/app/bundle_type.h"

namespace larkpost::shell {

namespace {

// Holds a reference, not a copy, so it must not outlive the handle it was built from.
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

// The decoded channel is local to this call and nothing records it, so success means just that
// both arguments were readable.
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
  auto channel_id = whole_number_arg<std::uint32_t>(call, "channelId");
  if (!channel_id) {
    return std::unexpected(channel_id.error());
  }
  return nlohmann::json(nullptr);
}

class AppService final : public Service {
 public:
  AppService() {
    const auto on_app = synchronous<AppEnv>([](const AppHandle& app) { return AppEnv{app}; });
    const auto granted = Callers::main_window;
    // commands() returns a span over this vector, so it must not grow or shrink while a caller
    // holds that span.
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
  std::span<const Command> commands() const override { return commands_; }

 private:
  std::vector<Command> commands_;
};

}  // namespace

std::unique_ptr<Service> make_app_service() {
  return std::make_unique<AppService>();
}

}  // namespace larkpost::shell
