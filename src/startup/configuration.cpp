#include "startup/configuration.h"

#include <string>

#include "build_settings.h"
#include "core/runtime/runtime.h"
#include "startup/application_id.h"
#include "startup/service_origin.h"

namespace larkpost::startup {

namespace {

runtime::WindowConfig main_window() {
  runtime::WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = "Larkpost";
  window.user_agent = std::string("LarkpostDesktop/") + build::kVersion + " (" +
                      runtime::kRuntimeName + " " +
                      std::string(runtime::kRuntimeVersion).substr(0, 1) + ")";
  window.width = 1280;
  window.height = 800;
  window.min_width = 960;
  window.min_height = 640;
  window.inert.use_https_scheme = true;
  return window;
}

nlohmann::json service_sections(const std::string& origin) {
  // "active" and "dialog" are part of the updater's section as the description has it; the
  // update task runs after every start and shows no dialog whatever they say.
  nlohmann::json updater = {
      {"endpoints", {origin + "/desktop/latest.json"}},
      {"pubkey", build::kUpdatePublicKey},
      {"active", true},
      {"dialog", false},
  };
  if (build::kUpdaterInsecureTransport) {
    updater["dangerousInsecureTransportProtocol"] = true;
  }
  return {
      {"deep-link",
       {{"desktop", {{"schemes", {"larkpost"}}}}, {"mobile", nlohmann::json::array()}}},
      {"updater", std::move(updater)},
  };
}

}  // namespace

runtime::ConfigRecord make_config_record() {
  runtime::ConfigRecord record;
  record.product_name = "Larkpost";
  record.version = build::kVersion;
  record.identifier = kApplicationIdentifier;
  record.windows = {main_window()};
  record.tray = {
      .id = std::nullopt,
      .title = "Larkpost",
      .tooltip = "Larkpost",
      .inert = {.icon_path = "icons/icon.png",
                .icon_as_template = true,
                .menu_on_left_click = true,
                .show_menu_on_left_click = true},
  };
  record.build.inert.frontend_dist = "../web-shell";
  const std::string origin = service_origin_from_environment();
  record.build.dev_url = origin + "/";
  record.inert.packaging = {
      .icons = {"icons/icon.png", "icons/icon.ico"},
      .macos_minimum_system_version = "10.13",
      .ios_minimum_system_version = "14.0",
  };
  record.plugins = service_sections(origin);
  return record;
}

runtime::PackageInfo make_package_info() {
  return {
      .name = "Larkpost",
      .version = build::kVersion,
      .authors = "Brisklane Private Limited",
      .description = "Larkpost — dedicated desktop app",
      .package_name = "larkpost-desktop",
  };
}

}  // namespace larkpost::startup
