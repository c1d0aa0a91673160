#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/runtime/download_hook.h"
#include "core/runtime/runtime.h"
#include "core/runtime/service_list.h"
#include "core/runtime/setup_hook.h"
#include "core/runtime/task_runner.h"
#include "core/sandbox/sandbox_probe.h"
#include "gui/desktop_presence.h"
#include "gui/downloads.h"
#include "gui/main_loop_queue.h"
#include "gui/page_bridge.h"
#include "gui/tray.h"
#include "gui/web_window.h"
#include "gui/window_access.h"

namespace larkpost::gui {

// The application's Runtime on GTK and WebKitGTK. Windows live on the main thread; what other
// threads may touch (window labels, state, the queues) is guarded.
class GtkRuntime final : public runtime::Runtime,
                         public WindowAccess,
                         public std::enable_shared_from_this<GtkRuntime> {
 public:
  GtkRuntime(runtime::Context context, runtime::ServiceList services,
             WindowServices window_services, runtime::SetupHook setup,
             runtime::DownloadHook download_finished, DesktopPresence presence,
             std::optional<support::HelperRun> sandbox_probe);

  // The build steps that need the runtime to exist already (services receive handles to it).
  [[nodiscard]] std::expected<void, std::string> start();
  [[nodiscard]] int run_loop();

  const runtime::Context& context() const override { return context_; }
  bool has_window(std::string_view label) const override;
  void post(std::string label, runtime::WindowRequest request) override;
  void spawn(runtime::TaskFailed failed, std::function<void()> task) override {
    tasks_->spawn(std::move(failed), std::move(task));
  }
  void put_state(std::type_index type, std::shared_ptr<void> value) override;
  std::shared_ptr<void> get_state(std::type_index type) const override;

  // Main thread only.
  GtkWindow* gtk_window(std::string_view label) const override;
  WebKitWebView* web_view(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  Tray* tray() override { return tray_ ? &*tray_ : nullptr; }
  [[nodiscard]] const WebWindow* web_window(std::string_view label) const;
  Downloads& downloads() { return downloads_; }
  // Null until start-up has built the page bridge.
  [[nodiscard]] const PageBridge* page_bridge() const { return bridge_.get(); }

 private:
  static void on_activate(GtkApplication* app, gpointer self);
  static void on_shutdown(GtkApplication* app, gpointer self);
  // Creates the configured windows, unshown, each loading its first page.
  void create_windows();
  // Gives each window its page scripts, once the services that write some are initialised.
  void add_page_scripts();
  void show_windows();
  // Waits for the namespace test started with the runtime and says whether web content can run
  // sandboxed; when it cannot, says so on standard error.
  [[nodiscard]] bool web_sandbox();
  void forget_window(const std::string& label);
  [[nodiscard]] std::vector<std::string> page_scripts() const;

  const runtime::Context context_;
  runtime::ServiceList services_;
  WindowServices window_services_;
  runtime::SetupHook setup_;
  const DesktopPresence presence_;
  GtkApplication* app_ = nullptr;
  WebKitWebContext* web_ = nullptr;
  std::optional<support::HelperRun> sandbox_probe_;
  std::optional<Tray> tray_;
  std::unique_ptr<PageBridge> bridge_;
  Downloads downloads_;
  MainLoopQueue main_loop_;
  // Never destroyed: tasks still running when the process ends are abandoned.
  runtime::TaskRunner* tasks_ = new runtime::TaskRunner(4);

  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;  // main thread
  mutable std::mutex labels_mutex_;
  std::set<std::string, std::less<>> labels_;
  mutable std::mutex state_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
};

}  // namespace larkpost::gui
