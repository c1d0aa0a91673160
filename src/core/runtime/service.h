#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/runtime/app_handle.h"
#include "core/runtime/command.h"

namespace larkpost::runtime {

// Which pages may call a command. Every grant of the permission table is for the main window's
// local pages; the window commands, and the web view's "internal_toggle_devtools", stand in two
// of the services' default permission sets, so the table holds their grant twice (the second
// changes nothing).
enum class Callers : std::uint8_t { nobody, main_window, main_window_twice };

// Answers a page's call exactly once through `reply`, at once or later from any thread.
using CommandHandler =
    std::function<void(const AppHandle& app, const CommandCall& call, const Reply& reply)>;

// One command of a service: its name, who may call it, and its handler. A command without a
// handler is granted but not handled here; pages calling it get "Command {} not found".
struct Command {
  std::string_view name;
  Callers callers = Callers::nobody;
  CommandHandler handle;
};

// A desktop service registered with the application, which initialises services on the main thread
// while it is being built, in registration order, and tells them when the application exits.
class Service {
 public:
  virtual ~Service() = default;

  // The name pages use in command names ("plugin:<name>|…") and the record uses for sections.
  [[nodiscard]] virtual std::string_view name() const = 0;

  // Reads the service's section of the configuration record (null when it has none) and sets
  // the service up. An error fails start-up; its text describes what is wrong with the section.
  [[nodiscard]] virtual std::expected<void, std::string> initialise(const AppHandle& app,
                                                                    const nlohmann::json* section) {
    (void)app;
    (void)section;
    return {};
  }

  // Script injected at document start into the top-level frame of every page of the main
  // window, after the bridge; empty for none.
  [[nodiscard]] virtual std::string page_script() const { return {}; }

  // Every command of the service, each once: the permission table is built from these rows and
  // the dispatcher answers from them.
  [[nodiscard]] virtual std::span<const Command> commands() const { return {}; }

  // Called on the main thread once the event loop has ended.
  virtual void on_exit(const AppHandle& app) { (void)app; }
};

// The command of `service` named `name`, or null.
[[nodiscard]] inline const Command* find_command(const Service& service, std::string_view name) {
  const auto commands = service.commands();
  const auto found = std::ranges::find(commands, name, &Command::name);
  return found == commands.end() ? nullptr : &*found;
}

// What a synchronous command gives: the answer's body, or an error message.
using Outcome = std::expected<Body, std::string>;

// Makes handlers of a service's synchronous commands: each call runs `run` in the environment
// `make_env(app)` gives and is answered at once with its outcome.
template <class Env, class MakeEnv>
auto synchronous(MakeEnv make_env) {
  return [make_env](Outcome (*run)(Env & env, const CommandCall& call)) -> CommandHandler {
    return [make_env, run](const AppHandle& app, const CommandCall& call, const Reply& reply) {
      Env env = make_env(app);
      auto outcome = run(env, call);
      reply.send(outcome ? Answer::success_body(std::move(*outcome))
                         : Answer::failure(outcome.error()));
    };
  };
}

}  // namespace larkpost::runtime
