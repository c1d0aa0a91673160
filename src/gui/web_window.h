#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/runtime/context.h"
#include "core/runtime/page_script.h"
#include "core/runtime/window_request.h"
#include "core/window/navigation_policy.h"
#include "gui/window_keys.h"

namespace larkpost::gui {

// A top-level GTK window holding one web view. Lives on the main thread only.
class WebWindow {
 public:
  // Builds the window and its web view from `config` and starts loading the window's first
  // page. The window is not shown yet. With a `state_file` the window comes back as the last run
  // left it (see keep_window_state).
  WebWindow(const runtime::WindowConfig& config, const runtime::Context& context,
            WebKitWebContext* web, const std::optional<std::filesystem::path>& state_file);
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  // Injects `scripts` (in order, at document start, top-level frame only) into every document
  // from the next one on. No document of the first load begins before the main loop has answered
  // WebKit about it (its navigation policy, the asset request), so scripts added before the loop
  // first runs reach the first page too.
  void add_page_scripts(const std::vector<runtime::PageScript>& scripts);

  [[nodiscard]] GtkWindow* window() const { return window_; }
  [[nodiscard]] WebKitWebView* web_view() const { return view_; }
  [[nodiscard]] const WindowKeys& keys() const { return *keys_; }

  void apply(const runtime::WindowRequest& request);

 private:
  void center_on_monitor();
  // The window's one navigation policy: every decision WebKit asks for goes through
  // decide_navigation.
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);

  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<WindowKeys> keys_;
  window::SplashHold hold_;
  // The window came back at a kept position or maximized: centring it would undo that.
  bool placed_ = false;
};

// The URL a window description's `url` opens: application paths are joined to the application
// origin.
[[nodiscard]] std::string first_page_url(const runtime::WindowConfig& config);

}  // namespace larkpost::gui
