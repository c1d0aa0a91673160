#include "gui/gtk_runtime.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <unistd.h>

#include "core/bridge/invoke_key.h"
#include "core/runtime/channel_store.h"
#include "core/sandbox/sandbox_decision.h"
#include "gui/application_end.h"
#include "gui/colour_scheme.h"
#include "gui/dock_count.h"
#include "gui/start_up_memory.h"
#include "gui/test_hooks.h"
#include "gui/web_context.h"

namespace larkpost::gui {

GtkRuntime::GtkRuntime(runtime::Context context, runtime::ServiceList services,
                       WindowServices window_services, runtime::SetupHook setup,
                       runtime::DownloadHook download_finished, DesktopPresence presence,
                       std::optional<support::HelperRun> sandbox_probe)
    : context_(std::move(context)),
      services_(std::move(services)),
      window_services_(std::move(window_services)),
      setup_(std::move(setup)),
      presence_(std::move(presence)),
      sandbox_probe_(std::move(sandbox_probe)),
      downloads_(std::move(download_finished)) {}

std::expected<void, std::string> GtkRuntime::start() {
  // Docks match windows to desktop entries by the package name, whatever argv[0] was: it is the
  // Wayland app id and both halves of WM_CLASS, which the desktop entry's StartupWMClass names.
  // The program name must be set before GTK starts, the class after (starting GTK sets it from
  // the program name, capitalised).
  const char* package_name = context_.package_info.package_name.c_str();
  g_set_prgname(package_name);
  // No application id: the application's own single-instance handling is the guard service.
  app_ = gtk_application_new(nullptr, G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(app_, "shutdown", G_CALLBACK(on_shutdown), this);
  // A signal that comes during start-up is handled once the loop runs.
  quit_on_termination_signals(app_);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(app_), nullptr, &error)) {
    std::string message = error->message;
    g_error_free(error);
    return std::unexpected(message);
  }
  gdk_set_program_class(package_name);

  // Without the status-area icon's library start-up stops here, before any web process starts.
  auto indicator = libraries::load_appindicator();
  if (!indicator) {
    return std::unexpected(indicator.error());
  }

  // The application's own services follow the application's.
  for (auto& service : window_services_(*this)) {
    services_.add(std::move(service));
  }
  auto key = bridge::make_invoke_key();
  if (!key) {
    return std::unexpected(key.error());
  }
  put_state(typeid(runtime::ChannelStore), std::make_shared<runtime::ChannelStore>());
  bridge_ = std::make_unique<PageBridge>(
      std::move(*key), services_, context_.config,
      [this](std::function<void()> work) { main_loop_.post(std::move(work)); });

  // WebKit starts its processes and the first page's load while the status-area icon and the
  // services are set up; the windows are shown once the loop starts, when start-up has
  // succeeded. The portal's answer on the desktop's colour scheme comes in meanwhile, in time
  // for the windows' first frame.
  follow_desktop_colour_scheme();
  create_windows();

  auto tray = Tray::create(*indicator, context_.config.tray, context_.tray_icon);
  if (!tray) {
    return std::unexpected(tray.error());
  }
  tray_.emplace(std::move(*tray));

  if (auto initialised =
          services_.initialise_all(runtime::AppHandle(shared_from_this()), context_.config.plugins);
      !initialised) {
    return initialised;
  }
  add_page_scripts();
  return {};
}

int GtkRuntime::run_loop() {
  const int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  end_web_processes(std::exchange(web_, nullptr));
  return status;
}

void GtkRuntime::on_activate(GtkApplication*, gpointer self) {
  auto* runtime = static_cast<GtkRuntime*>(self);
  runtime->show_windows();
  runtime->setup_(runtime::AppHandle(runtime->shared_from_this()));
  start_test_hooks(*runtime);
}

void GtkRuntime::on_shutdown(GtkApplication*, gpointer self) {
  auto* runtime = static_cast<GtkRuntime*>(self);
  runtime->services_.notify_exit(runtime::AppHandle(runtime->shared_from_this()));
  runtime->tray_.reset();
}

std::vector<std::string> GtkRuntime::page_scripts() const {
  std::vector<std::string> scripts;
  for (const auto& service : services_.services()) {
    if (auto script = service->page_script(); !script.empty()) {
      scripts.push_back(std::move(script));
    }
  }
  return scripts;
}

void GtkRuntime::create_windows() {
  for (const auto& config : context_.config.windows) {
    if (!config.create) {
      continue;
    }
    if (web_ == nullptr) {
      web_ = create_web_context(context_, web_sandbox());
      bridge_->register_scheme(web_);
      downloads_.attach(web_, runtime::AppHandle(shared_from_this()));
    }
    // The main window is the application's presence on the desktop: it comes back as the last
    // run left it and gives the dock the unread count.
    const bool main = config.label == "main";
    auto window = std::make_unique<WebWindow>(config, context_, web_,
                                              main ? presence_.window_state_file : std::nullopt);
    if (main && !presence_.service_origin.empty()) {
      show_unread_count_on_dock(window->web_view(), presence_.desktop_entry,
                                presence_.service_origin);
      release_start_up_memory(window->web_view(), presence_.service_origin);
    }
    bridge_->attach(window->web_view(), config.label, runtime::AppHandle(shared_from_this()));
    gtk_application_add_window(app_, window->window());
    using Entry = std::pair<GtkRuntime*, std::string>;
    g_signal_connect_data(
        window->window(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
          auto* entry = static_cast<Entry*>(data);
          entry->first->forget_window(entry->second);
        }),
        new Entry(this, config.label),
        [](gpointer data, GClosure*) { delete static_cast<Entry*>(data); }, G_CONNECT_DEFAULT);
    {
      std::lock_guard lock(labels_mutex_);
      labels_.insert(config.label);
    }
    windows_[config.label] = std::move(window);
  }
}

void GtkRuntime::add_page_scripts() {
  const auto service_scripts = page_scripts();
  for (const auto& config : context_.config.windows) {
    if (auto found = windows_.find(config.label); found != windows_.end()) {
      found->second->add_page_scripts(bridge_->page_scripts(config, service_scripts));
    }
  }
}

void GtkRuntime::show_windows() {
  for (const auto& config : context_.config.windows) {
    if (auto found = windows_.find(config.label); found != windows_.end() && config.visible) {
      gtk_widget_show_all(GTK_WIDGET(found->second->window()));
    }
  }
}

bool GtkRuntime::web_sandbox() {
  std::optional<sandbox::ProbeOutcome> probe;
  if (sandbox_probe_) {
    probe = sandbox_probe_->finish();
    sandbox_probe_.reset();
  }
  const sandbox::SandboxChoice choice =
      sandbox::choose_sandbox(probe, access(sandbox::kDbusProxyPath, X_OK) == 0);
  if (!choice.enabled) {
    std::fprintf(stderr, "%s\n", choice.notice.c_str());
  }
  return choice.enabled;
}

void GtkRuntime::forget_window(const std::string& label) {
  {
    std::lock_guard lock(labels_mutex_);
    labels_.erase(label);
  }
  windows_.erase(label);
  std::static_pointer_cast<runtime::ChannelStore>(get_state(typeid(runtime::ChannelStore)))
      ->drop_window(label);
}

bool GtkRuntime::has_window(std::string_view label) const {
  std::lock_guard lock(labels_mutex_);
  return labels_.contains(label);
}

void GtkRuntime::post(std::string label, runtime::WindowRequest request) {
  main_loop_.post(
      [self = shared_from_this(), label = std::move(label), request = std::move(request)] {
        if (auto found = self->windows_.find(label); found != self->windows_.end()) {
          found->second->apply(request);
        }
      });
}

GtkWindow* GtkRuntime::gtk_window(std::string_view label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second->window();
}

std::vector<std::string> GtkRuntime::window_labels() const {
  std::vector<std::string> labels;
  // The map is sorted, so windows configured as "main" and then "about" are listed as "about",
  // "main".
  for (const auto& [label, window] : windows_) {
    labels.push_back(label);
  }
  return labels;
}

const WebWindow* GtkRuntime::web_window(std::string_view label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

WebKitWebView* GtkRuntime::web_view(std::string_view label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second->web_view();
}

void GtkRuntime::put_state(std::type_index type, std::shared_ptr<void> value) {
  std::lock_guard lock(state_mutex_);
  state_[type] = std::move(value);
}

std::shared_ptr<void> GtkRuntime::get_state(std::type_index type) const {
  std::lock_guard lock(state_mutex_);
  auto found = state_.find(type);
  // The caller gets its own reference, so the value outlives a later put_state() that replaces it.
  return found == state_.end() ? nullptr : found->second;
}

}  // namespace larkpost::gui
