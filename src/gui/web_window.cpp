#include "gui/web_window.h"

#include <type_traits>
#include <vector>

#include "core/support/test_events.h"
#include "gui/kept_window_state.h"
#include "gui/spell_checking.h"
#include "gui/splash_ground.h"
#include "gui/splash_network_retry.h"
#include "gui/web_context.h"
#include "gui/web_process_recovery.h"

namespace larkpost::gui {

namespace {

// Signal handler objects are connected for the life of the web view.
gboolean keep_document_on_failed_load(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                      gpointer network_retry) {
  if constexpr (support::kTestHooks) {
    support::record_test_event(
        {{"event", "load"}, {"state", "failed"}, {"uri", uri}, {"error", error->message}});
  }
  static_cast<SplashNetworkRetry*>(network_retry)->load_failed(uri, error);
  // The page that was showing stays the document; the splash page offers its own retry.
  return TRUE;
}

// The request WebKit asks about, in the navigation policy's terms.
window::NavigationRequest navigation_request(WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type) {
  window::NavigationRequest request;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIResponse* answer = webkit_response_policy_decision_get_response(response);
    const char* mime_type = webkit_uri_response_get_mime_type(answer);
    request.kind = window::NavigationRequest::Kind::response;
    request.status = webkit_uri_response_get_status_code(answer);
    request.main_document = webkit_response_policy_decision_is_main_frame_main_resource(response);
    request.mime_type = mime_type != nullptr ? mime_type : "";
    return request;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  request.kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                     ? window::NavigationRequest::Kind::new_window
                     : window::NavigationRequest::Kind::navigation;
  request.target = target != nullptr ? target : "";
  request.reload =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD;
  return request;
}

GtkWidget* no_new_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

// Runs before the window destroys its web view. Closing a page makes WebKit stop the D-Bus proxy
// through which the page's sandboxed web process reaches the accessibility bus, and it does so
// before that process has exited: a process still setting up its accessibility connection (as
// one is for a moment after it starts) then reports the lost bus on standard error. Ended first,
// the process is gone before its proxy goes; the proxy may still report, in one line of its own,
// an answer of the bus it could no longer hand on. WebKit tells nothing of a web process's normal
// exit that the program could wait for instead. The process holds nothing to save: the page's
// data lives in the network process.
void end_web_process(GtkWidget*, gpointer view) {
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view));
}

void apply_size_limits(GtkWindow* window, const runtime::WindowConfig& config) {
  GdkGeometry hints{};
  int mask = 0;
  if (config.min_width || config.min_height) {
    hints.min_width = static_cast<int>(config.min_width.value_or(0));
    hints.min_height = static_cast<int>(config.min_height.value_or(0));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    hints.max_width = static_cast<int>(config.max_width.value_or(G_MAXINT));
    hints.max_height = static_cast<int>(config.max_height.value_or(G_MAXINT));
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  }
}

void apply_icon(GtkWindow* window, const std::vector<runtime::Image>& sizes) {
  GList* list = nullptr;
  for (const auto& icon : sizes) {
    // The pixels are static data of the program, so each pixbuf borrows them.
    list = g_list_append(
        list, gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                       icon.height, icon.width * 4, nullptr, nullptr));
  }
  if (list != nullptr) {
    gtk_window_set_icon_list(window, list);
  }
  g_list_free_full(list, g_object_unref);
}

}  // namespace

std::string first_page_url(const runtime::WindowConfig& config) {
  if (config.url.find("://") != std::string::npos) {
    return config.url;
  }
  std::string path = config.url;
  if (path.empty() || path.front() != '/') {
    path.insert(path.begin(), '/');
  }
  return std::string(kAssetScheme) + "://localhost" + path;
}

WebWindow::WebWindow(const runtime::WindowConfig& config, const runtime::Context& context,
                     WebKitWebContext* web,
                     const std::optional<std::filesystem::path>& state_file) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(config.width),
                              static_cast<int>(config.height));
  apply_size_limits(window_, config);
  gtk_window_set_resizable(window_, config.resizable);
  gtk_window_set_decorated(window_, config.decorations);
  gtk_window_set_deletable(window_, config.closable);
  gtk_window_set_skip_taskbar_hint(window_, config.skip_taskbar);
  gtk_window_set_accept_focus(window_, config.focusable);
  gtk_window_set_focus_on_map(window_, config.focus);
  gtk_window_set_keep_above(window_, config.always_on_top);
  gtk_window_set_keep_below(window_, config.always_on_bottom);
  if (config.x && config.y) {
    gtk_window_move(window_, static_cast<int>(*config.x), static_cast<int>(*config.y));
  }
  if (config.visible_on_all_workspaces) {
    gtk_window_stick(window_);
  }
  apply_icon(window_, context.window_icon_list);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                       "user-content-manager", content, nullptr));
  g_object_unref(content);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  if (config.user_agent) {
    webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  }
  webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false));

  // The ground the table's splash page declares is that of "/index.html".
  if (context.splash_ground &&
      first_page_url(config) == std::string(kAssetScheme) + "://localhost/index.html") {
    paint_splash_ground(window_, view_, first_page_url(config), *context.splash_ground);
  }
  g_signal_connect(view_, "load-failed", G_CALLBACK(keep_document_on_failed_load),
                   retry_splash_when_network_returns(view_, first_page_url(config)));
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(no_new_web_view), nullptr);
  g_signal_connect(window_, "destroy", G_CALLBACK(end_web_process), view_);
  hold_.splash_url = first_page_url(config);
  recover_lost_web_processes(view_, hold_);
  check_spelling_once_editing(view_);

  // The box keeps a place above the web view for the find bar.
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  keys_ = std::make_unique<WindowKeys>(window_, GTK_BOX(box), view_);
  if (config.maximized) {
    gtk_window_maximize(window_);
  }
  if (config.fullscreen) {
    gtk_window_fullscreen(window_);
  }
  if (state_file) {
    placed_ = keep_window_state(window_, config, *state_file);
  }
  webkit_web_view_load_uri(view_, first_page_url(config).c_str());
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
  auto& hold = static_cast<WebWindow*>(self)->hold_;
  const window::NavigationDecision decided =
      window::decide_navigation(navigation_request(decision, type), hold);
  if (decided.release_hold) {
    hold.holding = false;
  }
  switch (decided.action) {
    case window::NavigationAction::proceed:
      return FALSE;
    case window::NavigationAction::refuse:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case window::NavigationAction::download:
      webkit_policy_decision_download(decision);
      return TRUE;
  }
  return FALSE;
}

void WebWindow::add_page_scripts(const std::vector<runtime::PageScript>& scripts) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  for (const auto& page_script : scripts) {
    const char* source = page_script.source.c_str();
    WebKitUserScript* script =
        page_script.world.empty()
            ? webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
            : webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               page_script.world.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
}

void WebWindow::center_on_monitor() {
  if (placed_) {
    return;
  }
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (gdk == nullptr) {
    return;
  }
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
  if (monitor == nullptr) {
    return;
  }
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  gtk_window_move(window_, area.x + (area.width - frame.width) / 2,
                  area.y + (area.height - frame.height) / 2);
}

void WebWindow::apply(const runtime::WindowRequest& request) {
  std::visit(
      [this](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, runtime::request::Center>) {
          center_on_monitor();
        } else if constexpr (std::is_same_v<R, runtime::request::Show>) {
          gtk_widget_show_all(GTK_WIDGET(window_));
        } else if constexpr (std::is_same_v<R, runtime::request::Unminimize>) {
          gtk_window_deiconify(window_);
        } else if constexpr (std::is_same_v<R, runtime::request::Focus>) {
          gtk_window_present_with_time(window_, 0);
        } else if constexpr (std::is_same_v<R, runtime::request::KeepAbove>) {
          gtk_window_set_keep_above(window_, r.on);
        } else if constexpr (std::is_same_v<R, runtime::request::Eval>) {
          webkit_web_view_evaluate_javascript(view_, r.script.c_str(),
                                              static_cast<gssize>(r.script.size()), nullptr,
                                              nullptr, nullptr, nullptr, nullptr);
        } else if constexpr (std::is_same_v<R, runtime::request::Navigate>) {
          // A page the program itself opens (a link from a later launch) ends the splash
          // page's hold.
          hold_.holding = false;
          webkit_web_view_load_uri(view_, r.url.c_str());
        }
      },
      request);
}

}  // namespace larkpost::gui
