#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/app_handle.h"
#include "shell/command.h"

namespace larkpost::shell {

// A desktop service registered with the shell. The shell initialises services on the main thread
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

  // Handles a page's call of one of the service's commands and answers it through `reply`,
  // at once or later from any thread. Returns false without answering when the service has no
  // command of that name; the bridge then answers "Command {} not found".
  virtual bool handle(const AppHandle& app, const CommandCall& call, const Reply& reply) {
    (void)app;
    (void)call;
    (void)reply;
    return false;
  }

  // Called on the main thread once the event loop has ended.
  virtual void on_exit(const AppHandle& app) { (void)app; }
};

}  // namespace larkpost::shell
