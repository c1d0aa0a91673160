#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/runtime/service.h"

namespace larkpost::gui {

class Tray;

// Main-thread access to what the application holds on GTK, for its own services (window,
// webview, tray). Page calls are dispatched on the main thread, so these services read it
// directly while they handle a call.
class WindowAccess {
 public:
  virtual ~WindowAccess() = default;

  // The GTK window and web view labelled `label` ("main"), or null when there is none.
  [[nodiscard]] virtual GtkWindow* gtk_window(std::string_view label) const = 0;
  [[nodiscard]] virtual WebKitWebView* web_view(std::string_view label) const = 0;
  [[nodiscard]] virtual std::vector<std::string> window_labels() const = 0;

  // The status-area icon, or null when it could not be shown.
  [[nodiscard]] virtual Tray* tray() = 0;
};

// Makes the application's own services, which read GTK state through `access` and are registered
// after the application's.
using WindowServices =
    std::function<std::vector<std::unique_ptr<runtime::Service>>(WindowAccess& access)>;

}  // namespace larkpost::gui
