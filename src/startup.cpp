/*
 * Runs the program in the process that owns the single-instance name. It registers the services,
 * builds the context on a separate thread, turns both into a shell and enters the event loop. Once
 * the loop has created the main window, the setup hook brings that window forward and starts the
 * update task. Failures before the loop go to `fatal`, so control does not come back to the
 * caller.
 */
#include "startup.h"

#include <string>
#include <utility>
#include <vector>

#include "app_context.h"
#include "background_update.h"
#include "build_settings.h"
#include "context_thread.h"
#include "fatal.h"
#include "instance/forwarded_command_line.h"
#include "instance/link_service.h"
#include "instance/second_instance_handler.h"
#include "instance/single_instance_guard.h"
#include "services/notification/notification_service.h"
#include "services/os/os_service.h"
#include "services/shell/shell_service.h"
#include "shell/bridge/event_service.h"
#include "shell/shell.h"
#include "update/updater_service.h"

namespace larkpost {

// Does nothing when there is no window labelled "main", the label the configuration record gives
// its one window.
void present_main_window(const shell::AppHandle& app) {
  auto window = app.window("main");
  if (!window) {
    return;
  }
  // Keep-above on then off raises the window over the others and leaves it ordinary.
  window->request(shell::request::Center{});
  // Showing and unminimizing come before the focus request, so that the window is on screen when
  // it is asked to take focus.
  window->request(shell::request::Show{});
  window->request(shell::request::Unminimize{});
  window->request(shell::request::Focus{});
  window->request(shell::request::KeepAbove{true});
  window->request(shell::request::KeepAbove{false});
}

// The update task is only handed over here, so the hook returns without holding up the event loop.
void setup(const shell::AppHandle& app) {
  present_main_window(app);
  start_background_update(app);
}

// Takes over `claimed` and moves it into the guard, which then holds the name for the running
// application. The command line goes to the link service.
void run_application(int argc, char** argv, instance::ClaimedName claimed) {
  const std::vector<std::string> command_line = instance::command_line(argc, argv);
  shell::ShellBuilder builder;
  // The guard comes first, so later launches reach the second-instance handler from the moment
  // the application exists.
  builder
      .service(instance::make_single_instance_guard(
          instance::second_instance_handler(build::kServiceOrigin), std::move(claimed)))
      .service(update::make_updater_service())
      .service(instance::make_link_service(
          command_line, [](const shell::AppHandle& app, std::string event,
                           nlohmann::json payload) { bridge::emit_event(app, event, payload); }))
      .service(services::notification::make_notification_service())
      .service(services::os::make_os_service())
      .service(services::shell::make_shell_service())
      .setup(setup)
      .download_finished(services::notification::notify_download_complete);

  // Waits for the context thread, so the steps stay in sequence although the work runs elsewhere.
  // `fatal` exits the process, which is why `context` can be dereferenced below.
  auto context = build_on_thread(build_app_context);
  if (!context) {
    fatal(context.error());
  }
  // `build` can be called only on an rvalue: it uses up the builder, which must not be touched
  // afterwards.
  auto shell = std::move(builder).build(std::move(*context));
  if (!shell) {
    fatal("error while building Larkpost: " + shell.error());
  }
  shell->run();
}

}  // namespace larkpost
