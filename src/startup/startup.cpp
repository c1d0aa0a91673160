#include "startup/startup.h"

#include <string>
#include <utility>
#include <vector>

#include "core/instance/forwarded_command_line.h"
#include "core/instance/second_instance_handler.h"
#include "core/instance/single_instance_guard.h"
#include "core/support/environment.h"
#include "core/window/window_state_file.h"
#include "gui/application.h"
#include "services/notification/notification_service.h"
#include "services/updater/background_update.h"
#include "startup/app_context.h"
#include "startup/application_id.h"
#include "startup/context_thread.h"
#include "startup/fatal.h"
#include "startup/service_origin.h"
#include "startup/services.h"

namespace larkpost::startup {

void present_main_window(const runtime::AppHandle& app) {
  auto window = app.window("main");
  if (!window) {
    return;
  }
  // Keep-above on then off raises the window over the others and leaves it ordinary.
  window->request(runtime::request::Center{});
  window->request(runtime::request::Show{});
  window->request(runtime::request::Unminimize{});
  window->request(runtime::request::Focus{});
  window->request(runtime::request::KeepAbove{true});
  window->request(runtime::request::KeepAbove{false});
}

void setup(const runtime::AppHandle& app) {
  present_main_window(app);
  services::updater::start_background_update(app);
}

gui::DesktopPresence desktop_presence() {
  return {
      .service_origin = service_origin_from_environment(),
      .desktop_entry = "larkpost-desktop.desktop",
      .window_state_file =
          window::window_state_file(support::process_environment(), kApplicationIdentifier),
  };
}

void run_application(int argc, char** argv, OwnerStart start) {
  const std::vector<std::string> command_line = instance::command_line(argc, argv);
  gui::ApplicationBuilder builder;
  // The guard comes first, so later launches reach the second-instance handler from the moment
  // the application exists.
  builder.service(instance::make_single_instance_guard(
      instance::second_instance_handler(service_origin_from_environment()),
      std::move(start.claimed)));
  for (auto& service : application_services(command_line)) {
    builder.service(std::move(service));
  }
  builder.window_services(shell_services)
      .setup(setup)
      .download_finished(services::notification::notify_download_complete)
      .presence(desktop_presence())
      .sandbox_probe(std::move(start.sandbox_probe));

  auto context = build_on_thread(build_app_context);
  if (!context) {
    fatal(context.error());
  }
  auto application = std::move(builder).build(std::move(*context));
  if (!application) {
    fatal("error while building Larkpost: " + application.error());
  }
  application->run();
}

}  // namespace larkpost::startup
