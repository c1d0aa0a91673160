/*
 * Builds the list of services in one fixed order. Each maker returns a service the list then owns,
 * and ownership of the whole list passes to the caller. The three makers given `access` need it
 * alive for as long as their services, while the path service gets the process environment as it
 * stands when the list is made.
 */
#include "shell/services/shell_services.h"

#include "shell/services/app_service.h"
#include "shell/services/image_service.h"
#include "shell/services/menu_service.h"
#include "shell/services/path_service.h"
#include "shell/services/resources_service.h"
#include "shell/services/tray_service.h"
#include "shell/services/webview_service.h"
#include "shell/services/window_service.h"

namespace larkpost::shell {

std::vector<std::unique_ptr<Service>> make_shell_services(WindowAccess& access) {
  std::vector<std::unique_ptr<Service>> services;
  services.push_back(make_app_service());
  services.push_back(make_window_service(access));
  services.push_back(make_webview_service(access));
  services.push_back(make_menu_service());
  services.push_back(make_tray_service(access));
  services.push_back(make_path_service(process_path_environment()));
  services.push_back(make_image_service());
  services.push_back(make_resources_service());
  return services;
}

}  // namespace larkpost::shell
