/*
 * Decides which page calls the bridge may pass on to a service. The built-in table is made once
 * from the default command sets, and its grants name the window main. resolve_permission then
 * looks a command up by its full name, tries denials before grants, and hands back the grants that
 * fit the calling page's origin and its window or webview label. A command without an entry is
 * refused, so a new service command stays out of reach of pages until a set here lists it.
 */
#include "shell/bridge/permission_table.h"

#include <algorithm>
#include <utility>

#include "shell/bridge/glob.h"

namespace larkpost::bridge {

namespace {

// The default command sets of the registered services.
const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> kDefaultSets = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "shell_version"}},
    {"deep-link", {"get_current"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "request_permission", "show"}},
    {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"shell", {"open"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
      "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
      "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
      "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
      "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
      "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
      "scale_factor",       "scene_identifier",   "theme",           "title"}},
};

// Names that two default sets both grant; the second grant is identical and changes nothing.
bool granted_twice(std::string_view service, std::string_view command) {
  // The whole window set counts as doubled, but of the webview set just this one command.
  return service == "window" || (service == "webview" && command == "internal_toggle_devtools");
}

// Joins service and command into the key that lookups use: "os" and "arch" give "plugin:os|arch"
// with one grant, while "plugin:window|title" gets two equal ones. Nothing is added to the denied
// side.
PermissionTable build_table() {
  Grant main_window_local;
  main_window_local.windows = {"main"};
  PermissionTable table;
  for (const auto& [service, commands] : kDefaultSets) {
    for (auto command : commands) {
      auto& grants = table.allowed["plugin:" + std::string(service) + "|" + std::string(command)];
      grants.push_back(main_window_local);
      if (granted_twice(service, command)) {
        grants.push_back(main_window_local);
      }
    }
  }
  return table;
}

// Local and remote never mix: a local context fits a local origin whatever its URL, and a remote
// context fits a remote origin whose URL matches the pattern. A local grant therefore gives a
// remote page nothing, even in the right window.
bool context_matches(const ExecutionContext& context, const OriginClass& origin) {
  if (context.local || origin.local) {
    return context.local && origin.local;
  }
  return glob_match(context.remote_url_pattern, origin.url);
}

// One matching label is enough, webview or window. An empty pattern list matches nothing, so a
// grant with both lists empty applies nowhere.
bool applies(const Grant& grant, std::string_view window, std::string_view webview) {
  auto any = [](const std::vector<std::string>& patterns, std::string_view label) {
    return std::ranges::any_of(patterns, [&](const auto& p) { return glob_match(p, label); });
  };
  return any(grant.webviews, webview) || any(grant.windows, window);
}

}  // namespace

const PermissionTable& builtin_permission_table() {
  // Built on the first call and kept until the program ends, so a Dispatcher can hold its
  // reference to the table.
  static const PermissionTable table = build_table();
  return table;
}

std::optional<std::vector<Grant>> resolve_permission(const PermissionTable& table,
                                                     std::string_view command,
                                                     const OriginClass& origin,
                                                     std::string_view window,
                                                     std::string_view webview) {
  // A denial looks at the origin alone, not at the labels: one with a fitting context refuses the
  // command in all windows and outweighs any grant.
  if (auto denied = table.denied.find(command); denied != table.denied.end()) {
    for (const auto& grant : denied->second) {
      if (context_matches(grant.context, origin)) {
        return std::nullopt;
      }
    }
  }
  auto allowed = table.allowed.find(command);
  if (allowed == table.allowed.end()) {
    return std::nullopt;
  }
  std::vector<Grant> grants;
  for (const auto& grant : allowed->second) {
    // Both tests must hold for the same grant; the origin of one and the label of another do not
    // add up to a permission.
    if (context_matches(grant.context, origin) && applies(grant, window, webview)) {
      grants.push_back(grant);
    }
  }
  // No fitting grant reads the same to the caller as an unknown command, and a returned list is
  // never empty.
  if (grants.empty()) {
    return std::nullopt;
  }
  return grants;
}

}  // namespace larkpost::bridge
