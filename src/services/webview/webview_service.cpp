#include "services/webview/webview_service.h"

#include <string>
#include <vector>

#include "core/runtime/command_args.h"
#include "services/window/screen_geometry.h"

namespace larkpost::services::webview {

namespace {

struct WebviewEnv {
  gui::WindowAccess& access;
};

// Turns a missing view into an error here, so callers can use the returned pointer without a null
// check.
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
                                                          const runtime::CommandCall& call) {
  auto label = runtime::optional_arg<std::string>(call, "label");
  if (!label) {
    return std::unexpected(label.error());
  }
  return webview_named(env, label->value_or(call.webview_label));
}

// The web view's place in its window, in physical pixels.
std::expected<window::ScreenRect, std::string> webview_rect(WebviewEnv& env,
                                                            const runtime::CommandCall& call) {
  auto view = target_webview(env, call);
  if (!view) {
    return std::unexpected(view.error());
  }
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(*view), &allocation);
  return window::to_physical({allocation.x, allocation.y, allocation.width, allocation.height},
                             gtk_widget_get_scale_factor(GTK_WIDGET(*view)));
}

// Each window holds one web view under the window's label.
runtime::Outcome get_all_webviews(WebviewEnv& env, const runtime::CommandCall&) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& label : env.access.window_labels()) {
    if (env.access.web_view(label) != nullptr) {
      list.push_back({{"label", label}, {"windowLabel", label}});
    }
  }
  return list;
}

runtime::Outcome webview_position(WebviewEnv& env, const runtime::CommandCall& call) {
  auto rect = webview_rect(env, call);
  if (!rect) {
    return std::unexpected(rect.error());
  }
  return window::position_json(rect->x, rect->y);
}

runtime::Outcome webview_size(WebviewEnv& env, const runtime::CommandCall& call) {
  auto rect = webview_rect(env, call);
  if (!rect) {
    return std::unexpected(rect.error());
  }
  return window::size_json(rect->width, rect->height);
}

// Developer extras are switched on only here, when a page asks for the inspector.
runtime::Outcome internal_toggle_devtools(WebviewEnv& env, const runtime::CommandCall& call) {
  auto view = webview_named(env, call.webview_label);
  if (!view) {
    return std::unexpected(view.error());
  }
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(*view);
  if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(*view), TRUE);
    webkit_web_inspector_show(inspector);
  }
  return nlohmann::json(nullptr);
}

class WebviewService final : public runtime::Service {
 public:
  explicit WebviewService(gui::WindowAccess& access) : access_(access) {
    const auto on_webview = runtime::synchronous<WebviewEnv>(
        [this](const runtime::AppHandle&) { return WebviewEnv{access_}; });
    const auto granted = runtime::Callers::main_window;
    const auto twice = runtime::Callers::main_window_twice;
    commands_ = {
        {"get_all_webviews", granted, on_webview(get_all_webviews)},
        {"internal_toggle_devtools", twice, on_webview(internal_toggle_devtools)},
        {"webview_position", granted, on_webview(webview_position)},
        {"webview_size", granted, on_webview(webview_size)},
    };
  }

  std::string_view name() const override { return "webview"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  std::vector<runtime::Command> commands_;
  gui::WindowAccess& access_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_webview_service(gui::WindowAccess& access) {
  return std::make_unique<WebviewService>(access);
}

}  // namespace larkpost::services::webview
