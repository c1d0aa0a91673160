#include "gui/application.h"

#include <cstdlib>

#include "gui/gtk_runtime.h"

namespace larkpost::gui {

ApplicationBuilder& ApplicationBuilder::service(std::unique_ptr<runtime::Service> service) {
  services_.add(std::move(service));
  return *this;
}

ApplicationBuilder& ApplicationBuilder::window_services(WindowServices make) {
  window_services_ = std::move(make);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::setup(runtime::SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::download_finished(runtime::DownloadHook hook) {
  download_finished_ = std::move(hook);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::presence(DesktopPresence presence) {
  presence_ = std::move(presence);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::sandbox_probe(std::optional<support::HelperRun> probe) {
  sandbox_probe_ = std::move(probe);
  return *this;
}

std::expected<Application, std::string> ApplicationBuilder::build(runtime::Context context) && {
  auto runtime = std::make_shared<GtkRuntime>(
      std::move(context), std::move(services_), std::move(window_services_), std::move(setup_),
      std::move(download_finished_), std::move(presence_), std::move(sandbox_probe_));
  if (auto started = runtime->start(); !started) {
    return std::unexpected(started.error());
  }
  return Application(std::move(runtime));
}

void Application::run() {
  std::exit(runtime_->run_loop());
}

}  // namespace larkpost::gui
