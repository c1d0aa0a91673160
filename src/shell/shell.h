#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "shell/app_handle.h"
#include "shell/context.h"
#include "shell/download_hook.h"
#include "shell/service.h"
#include "shell/service_list.h"
#include "shell/setup_hook.h"

namespace larkpost::shell {

class GtkRuntime;

// The name and major version of this window shell, as the user agent names it.
inline constexpr const char* kShellName = "Perch";
inline constexpr const char* kShellVersion = "2.0.0";

// The running application: built once, then run on the main thread until its last window
// closes.
class Shell {
 public:
  // Runs the event loop on the calling (main) thread. When the loop ends the services hear of
  // it and the process exits with the loop's status.
  [[noreturn]] void run();

 private:
  friend class ShellBuilder;
  explicit Shell(std::shared_ptr<GtkRuntime> runtime) : runtime_(std::move(runtime)) {}
  std::shared_ptr<GtkRuntime> runtime_;
};

// Collects the application's services and setup hook, then builds the shell. Main thread only.
class ShellBuilder {
 public:
  // Appends `service`; one registered earlier under the same name is replaced.
  ShellBuilder& service(std::unique_ptr<Service> service);
  ShellBuilder& setup(SetupHook hook);
  // Replaces the default, which does nothing.
  ShellBuilder& download_finished(DownloadHook hook);

  // Creates the GTK application, the status-area icon, then initialises the services in
  // registration order, each with its section of the record. The window is created when the
  // loop's first event arrives, after which the setup hook runs.
  [[nodiscard]] std::expected<Shell, std::string> build(Context context) &&;

 private:
  ServiceList services_;
  SetupHook setup_ = [](const AppHandle&) {};
  DownloadHook download_finished_ = [](const AppHandle&, const std::string&) {};
};

}  // namespace larkpost::shell
