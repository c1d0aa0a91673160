#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace larkpost::runtime {

enum class Theme { light, dark };
enum class BackgroundThrottling { disabled, suspend, throttle };
enum class ScrollBarStyle { standard, fluent_overlay };
enum class TitleBarStyle { visible, transparent, overlay };

// Each part of the record ends with `inert`: values the application's description holds that
// nothing on this platform acts on (other systems' windows, build tools and packagers read
// them). They are kept with their values so that the record stays the whole description; a
// value that comes to be acted on moves out of `inert` into the part above it.

// One window the application can create. Every key has the value a window takes when the key is
// absent from a description, so a description lists only what differs.
struct WindowConfig {
  std::string label = "main";
  bool create = true;
  // An application path (joined to the application origin) or an absolute URL.
  std::string url = "index.html";
  std::string title = "Larkpost";
  std::optional<std::string> user_agent;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool resizable = true;
  bool maximizable = true, minimizable = true, closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool fullscreen = false, maximized = false;
  bool always_on_top = false, always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool javascript_disabled = false;
  std::optional<bool> devtools;
  std::optional<Theme> theme;
  std::optional<std::string> parent;

  struct Inert {
    bool center = false;
    bool transparent = false;
    bool content_protected = false;
    bool shadow = true;
    bool drag_drop_enabled = true;
    bool zoom_hotkeys_enabled = false;
    bool incognito = false;
    std::optional<std::array<std::uint8_t, 4>> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    std::optional<bool> prevent_overflow;
    std::optional<std::string> proxy_url;
    std::optional<std::string> data_directory;
    std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
    bool use_https_scheme = false;
    std::optional<std::string> additional_browser_args, window_classname;
    bool browser_extensions_enabled = false;
    bool general_autofill_enabled = true;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::standard;
    TitleBarStyle title_bar_style = TitleBarStyle::visible;
    bool hidden_title = false, accept_first_mouse = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::array<double, 2>> traffic_light_position;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::vector<std::string>> window_effects;
    std::optional<std::string> activity_name, created_by_activity_name,
        requested_by_scene_identifier;
  } inert;
};

struct TrayConfig {
  std::optional<std::string> id;  // the application uses "main" when none is given
  std::string title;
  std::string tooltip;

  struct Inert {
    std::string icon_path;  // the icon is built into the program
    bool icon_as_template = false;
    bool menu_on_left_click = true;
    bool show_menu_on_left_click = true;
  } inert;
};

struct SecurityConfig {
  bool freeze_prototype = false;

  struct Inert {
    std::optional<std::string> content_security_policy;
    std::optional<std::string> dev_content_security_policy;
    bool isolation_pattern = false;
  } inert;
};

struct BuildSettings {
  std::string dev_url;

  struct Inert {
    std::string frontend_dist;  // the asset table is built from it when the program is built
    std::optional<std::string> before_dev_command, before_build_command, before_bundle_command;
    std::vector<std::string> features;
    std::vector<std::string> additional_watch_folders;
  } inert;
};

// Inert as a whole: the application's switches and its packagers' settings.
struct InertSettings {
  struct AppSwitches {
    bool macos_private_api = false;
    bool with_global_api_object = false;
    bool toolkit_application_id = false;
  } app;
  struct Packaging {
    std::vector<std::string> icons;
    std::string macos_minimum_system_version;
    std::string ios_minimum_system_version;
  } packaging;
};

// The application's built-in, read-only description of itself. Immutable after construction;
// any thread may read it without locking.
struct ConfigRecord {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  TrayConfig tray;
  SecurityConfig security;
  BuildSettings build;
  // One member per desktop service that has settings, named after the service.
  nlohmann::json plugins = nlohmann::json::object();
  InertSettings inert;
};

}  // namespace larkpost::runtime
