#pragma once

#include <deque>
#include <memory>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/window/key_map.h"
#include "gui/find_bar.h"

namespace larkpost::gui {

// The keys and mouse buttons of the window map (key_map.h) on one window: they reach the window
// before the page, and the window takes a key only when its action has something to act on, so
// Escape with no find bar open, or Back with no history, still reach the page. Keys the page
// leaves unhandled come back from WebKit and always end at the web view, even when the find bar
// or a dialog has the keyboard by then. Main thread only; lives as long as the window's widgets.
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
  static gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_key_during_grab(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static void on_grab_notify(GtkWidget*, gboolean was_grabbed, gpointer self);
  // Carries out `action`; false when it had nothing to act on.
  bool perform(window::WindowAction action);
  FindBar& open_find_bar();
  // Notes a key event the window lets through to the page.
  void pass_to_page(const GdkEventKey& event);
  // True, and no longer awaited, when `event` is a key event the window let through to the page
  // that WebKit now hands back unhandled.
  bool handed_back(const GdkEventKey& event);
  // Gives a handed-back key to the web view; true when it was given here, false when GTK's
  // delivery through the focus takes it there.
  bool end_at_view(GdkEventKey* event);
  void watch_grab(GtkWidget* grab);
  void stop_watching_grab();

  GtkWindow* window_;
  GtkBox* box_;
  WebKitWebView* view_;
  std::unique_ptr<FindBar> find_bar_;
  // Key presses and releases the window let through to the page, oldest first.
  struct PassedKey {
    GdkEventType type;
    guint32 time;
    guint16 keycode;
    bool operator==(const PassedKey&) const = default;
  };
  std::deque<PassedKey> passed_to_page_;
  // The widget of another window (a modal dialog, a menu) that holds the grab shadowing the web
  // view, or null; cleared if it goes first.
  GtkWidget* grab_holder_ = nullptr;
};

}  // namespace larkpost::gui
