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

namespace larkpost::startup {

std::vector<std::unique_ptr<runtime::Service>> application_services(
    std::vector<std::string> command_line) {
  std::vector<std::unique_ptr<runtime::Service>> services;
  services.push_back(services::updater::make_updater_service());
  services.push_back(services::deep_link::make_link_service(
      std::move(command_line),
      [](const runtime::AppHandle& app, std::string event, nlohmann::json payload) {
        services::event::emit_event(app, event, payload);
      }));
  services.push_back(services::notification::make_notification_service());
  services.push_back(services::os::make_os_service());
  services.push_back(services::shell::make_shell_service());
  return services;
}

std::vector<std::unique_ptr<runtime::Service>> shell_services(gui::WindowAccess& access) {
  std::vector<std::unique_ptr<runtime::Service>> services;
  services.push_back(std::make_unique<services::event::EventService>());
  services.push_back(services::app::make_app_service());
  services.push_back(services::window::make_window_service(access));
  services.push_back(services::webview::make_webview_service(access));
  services.push_back(services::menu::make_menu_service());
  services.push_back(services::tray::make_tray_service(access));
  services.push_back(services::path::make_path_service(services::path::process_path_environment()));
  services.push_back(services::image::make_image_service());
  services.push_back(services::resources::make_resources_service());
  return services;
}

}  // namespace larkpost::startup
