/*
 * Creates the services in two ordered lists, one for the application's own features and one for
 * those the shell offers to pages. Both functions only construct and hand over: the caller owns
 * the result. The link service and the event service meet through a callback, so links can reach
 * pages as events.
 */
#include "startup/services.h"

#include <utility>

#include "services/app/app_service.h"
#include "services/deep-link/link_service.h"
#include "services/event/event_service.h"
#include "services/image/gui/image_service.h"
#include "services/menu/menu_service.h"
#include "services/notification/notification_service.h"
#include "services/os/os_service.h"
#include "services/path/path_service.h"
#include "services/resources/resources_service.h"
#include "services/shell/shell_service.h"
#include "services/tray/tray_service.h"
#include "services/updater/updater_service.h"
#include "services/webview/webview_service.h"
#include "services/window/gui/window_service.h"

namespace larkpost {

// Takes the command line by value so that it can be moved on to the link service, the only one
// here that needs it.
std::vector<std::unique_ptr<shell::Service>> application_services(
    std::vector<std::string> command_line) {
  std::vector<std::unique_ptr<shell::Service>> services;
  services.push_back(update::make_updater_service());
  services.push_back(instance::make_link_service(
      std::move(command_line),
      [](const shell::AppHandle& app, std::string event, nlohmann::json payload) {
        bridge::emit_event(app, event, payload);
      }));
  services.push_back(services::notification::make_notification_service());
  services.push_back(services::os::make_os_service());
  services.push_back(services::shell::make_shell_service());
  return services;
}

// `access` is passed by reference to the window, webview and tray services and must outlive them.
// The path service instead receives the environment as read during this call.
std::vector<std::unique_ptr<shell::Service>> shell_services(shell::WindowAccess& access) {
  std::vector<std::unique_ptr<shell::Service>> services;
  services.push_back(std::make_unique<bridge::EventService>());
  services.push_back(shell::make_app_service());
  services.push_back(shell::make_window_service(access));
  services.push_back(shell::make_webview_service(access));
  services.push_back(shell::make_menu_service());
  services.push_back(shell::make_tray_service(access));
  services.push_back(shell::make_path_service(shell::process_path_environment()));
  services.push_back(shell::make_image_service());
  services.push_back(shell::make_resources_service());
  return services;
}

}  // namespace larkpost
