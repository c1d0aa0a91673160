/*
 * Answers page calls about web views. A call enters through the service's `handle`, which wraps
 * the window access in a short-lived environment and passes it to the command table; the matching
 * function returns JSON or an error text. Position and size share one path: pick the view, read
 * its GTK allocation, convert it to physical pixels. Nothing is cached between calls, so each
 * answer reflects the widgets at that moment.
 */
#include "shell/services/webview_service.h"

#include <array>
#include <string>

#include "shell/services/command_table.h"
#include "shell/services/screen_geometry.h"

namespace larkpost::shell {

namespace {

// What every command function receives besides the call. It only borrows the window access, so it
// must not be kept past the call.
struct WebviewEnv {
  WindowAccess& access;
};

// Turns the null that the window access gives for an unknown label into an error text, so callers
// past this check hold a usable view. The pointer is borrowed, not owned.
std::expected<WebKitWebView*, std::string> webview_named(WebviewEnv& env,
                                                         const std::string& label) {
  WebKitWebView* view = env.access.web_view(label);
  if (view == nullptr) {
    return std::unexpected("webview " + label + " not found");
  }
  return view;
}

// The web view named by the optional "label" argument, else the calling web view.
std::expected<WebKitWebView*, std::string> target_webview(WebviewEnv& env,
                                                          const CommandCall& call) {
  // Two cases stay apart here: an argument that cannot be read is an error, while an absent one
  // gives an empty optional and falls back to the calling view below.
  auto label = optional_arg<std::string>(call, "label");
  if (!label) {
    return std::unexpected(label.error());
  }
  return webview_named(env, label->value_or(call.webview_label));
}

// The web view's place in its window, in physical pixels.
std::expected<ScreenRect, std::string> webview_rect(WebviewEnv& env, const CommandCall& call) {
  auto view = target_webview(env, call);
  if (!view) {
    return std::unexpected(view.error());
  }
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(*view), &allocation);
  // GTK allocates in logical pixels, so the widget's scale factor is needed: at factor 2, an
  // allocation of 1280 by 800 is reported as 2560 by 1600.
  return to_physical({allocation.x, allocation.y, allocation.width, allocation.height},
                     gtk_widget_get_scale_factor(GTK_WIDGET(*view)));
}

// Each window holds one web view under the window's label.
Outcome get_all_webviews(WebviewEnv& env, const CommandCall&) {
  // Created as an array so that a shell without windows answers [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& label : env.access.window_labels()) {
    // A window label without a web view is left out of the list.
    if (env.access.web_view(label) != nullptr) {
      list.push_back({{"label", label}, {"windowLabel", label}});
    }
  }
  return list;
}

Outcome webview_position(WebviewEnv& env, const CommandCall& call) {
  auto rect = webview_rect(env, call);
  if (!rect) {
    return std::unexpected(rect.error());
  }
  return position_json(rect->x, rect->y);
}

Outcome webview_size(WebviewEnv& env, const CommandCall& call) {
  auto rect = webview_rect(env, call);
  if (!rect) {
    return std::unexpected(rect.error());
  }
  return size_json(rect->width, rect->height);
}

// Developer extras are switched on only here, when a page asks for the inspector.
Outcome internal_toggle_devtools(WebviewEnv& env, const CommandCall& call) {
  // Acts on the calling view only; unlike position and size, it takes no "label" argument.
  auto view = webview_named(env, call.webview_label);
  if (!view) {
    return std::unexpected(view.error());
  }
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(*view);
  // The inspector has a web view of its own only while it is open, which makes this the test for
  // closing or showing it.
  if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    // The setting must be on before the inspector is shown, as WebKit offers it only with
    // developer extras enabled.
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(*view), TRUE);
    webkit_web_inspector_show(inspector);
  }
  return nlohmann::json(nullptr);
}

// The array length is written out and has to follow the number of rows: a larger number would
// leave empty rows at the end.
constexpr std::array<CommandRow<WebviewEnv>, 4> kCommands{{
    {"get_all_webviews", get_all_webviews},
    {"internal_toggle_devtools", internal_toggle_devtools},
    {"webview_position", webview_position},
    {"webview_size", webview_size},
}};

class WebviewService final : public Service {
 public:
  explicit WebviewService(WindowAccess& access) : access_(access) {}

  std::string_view name() const override { return "webview"; }

  bool handle(const AppHandle&, const CommandCall& call, const Reply& reply) override {
    WebviewEnv env{access_};
    return answer_from_table<WebviewEnv>(kCommands, env, call, reply);
  }

 private:
  WindowAccess& access_;
};

}  // namespace

std::unique_ptr<Service> make_webview_service(WindowAccess& access) {
  return std::make_unique<WebviewService>(access);
}

}  // namespace larkpost::shell
