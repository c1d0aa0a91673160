#pragma once

#include <deque>
#include <memory>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/find_bar.h"
#include "shell/key_map.h"

namespace larkpost::shell {

// The keys and mouse buttons of the window map (key_map.h) on one window: they reach the window
// before the page, and the window takes a key only when its action has something to act on, so
// Escape with no find bar open, or Back with no history, still reach the page. Main thread only;
// lives as long as the window's widgets.
class WindowKeys {
 public:
  // `box` holds `view` and is where the find bar goes once it is first asked for.
  WindowKeys(GtkWindow* window, GtkBox* box, WebKitWebView* view);
  ~WindowKeys();
  WindowKeys(const WindowKeys&) = delete;
  WindowKeys& operator=(const WindowKeys&) = delete;

  // The find bar, or null until it is first asked for.
  [[nodiscard]] const FindBar* find_bar() const { return find_bar_.get(); }

 private:
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  // Carries out `action`; false when it had nothing to act on.
  bool perform(WindowAction action);
  FindBar& open_find_bar();

  GtkWindow* window_;
  GtkBox* box_;
  WebKitWebView* view_;
  std::unique_ptr<FindBar> find_bar_;
  // Key presses the window let through to the page, oldest first.
  struct PassedKey {
    guint32 time;
    guint16 keycode;
    bool operator==(const PassedKey&) const = default;
  };
  std::deque<PassedKey> passed_to_page_;
};

}  // namespace larkpost::shell
