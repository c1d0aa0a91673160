#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/runtime/app_handle.h"
#include "core/runtime/context.h"
#include "core/runtime/download_hook.h"
#include "core/runtime/service.h"
#include "core/runtime/service_list.h"
#include "core/runtime/setup_hook.h"
#include "core/support/process_start.h"
#include "gui/desktop_presence.h"
#include "gui/window_access.h"

namespace larkpost::gui {

class GtkRuntime;

// The running application: built once, then run on the main thread until its last window
// closes.
class Application {
 public:
  // Runs the event loop on the calling (main) thread. When the loop ends the services hear of
  // it and the process exits with the loop's status.
  [[noreturn]] void run();

 private:
  friend class ApplicationBuilder;
  explicit Application(std::shared_ptr<GtkRuntime> runtime) : runtime_(std::move(runtime)) {}
  std::shared_ptr<GtkRuntime> runtime_;
};

// Collects the application's services and setup hook, then builds the application. Main thread
// only.
class ApplicationBuilder {
 public:
  // Appends `service`; one registered earlier under the same name is replaced.
  ApplicationBuilder& service(std::unique_ptr<runtime::Service> service);
  ApplicationBuilder& window_services(WindowServices make);
  ApplicationBuilder& setup(runtime::SetupHook hook);
  // Replaces the default, which does nothing.
  ApplicationBuilder& download_finished(runtime::DownloadHook hook);
  // Replaces the default, with which the main window keeps no state and gives the dock nothing.
  ApplicationBuilder& presence(DesktopPresence presence);
  // The sandbox's namespace test, started by the caller as early as it could be; the first web
  // process waits for its outcome. Without one, web content runs outside the sandbox, as where
  // bubblewrap is not installed.
  ApplicationBuilder& sandbox_probe(std::optional<support::HelperRun> probe);

  // Creates the GTK application, the status-area icon, then initialises the services in
  // registration order, each with its section of the record. The window is created when the
  // loop's first event arrives, after which the setup hook runs.
  [[nodiscard]] std::expected<Application, std::string> build(runtime::Context context) &&;

 private:
  runtime::ServiceList services_;
  WindowServices window_services_ = [](WindowAccess&) {
    return std::vector<std::unique_ptr<runtime::Service>>{};
  };
  runtime::SetupHook setup_ = [](const runtime::AppHandle&) {};
  runtime::DownloadHook download_finished_ = [](const runtime::AppHandle&, const std::string&) {};
  DesktopPresence presence_;
  std::optional<support::HelperRun> sandbox_probe_;
};

}  // namespace larkpost::gui
