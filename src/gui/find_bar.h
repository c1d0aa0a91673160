#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/window/find_status.h"

namespace larkpost::gui {

enum class FindDirection { forward, backward };

// Find in page: a search bar at the top of a window that drives the web view's find controller,
// case-insensitive and wrapping around. The page's document is never touched, and its selection
// is as it was once the bar closes. Main thread only; lives as long as its window's widgets.
class FindBar {
 public:
  // Puts the hidden bar at the top of `box`, the box that holds `view`.
  FindBar(GtkBox* box, WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar with the keyboard focus in it, after its text.
  void open();
  // Hides the bar, clears the highlights and gives the keyboard focus back to the page.
  void close();
  [[nodiscard]] bool is_open() const;
  [[nodiscard]] bool has_text() const;
  // Steps to the next match of the text in `direction`, or searches for it if it changed.
  void find_again(FindDirection direction);

  // What the bar shows: its text and the status beside it ("2 of 5", "No matches").
  [[nodiscard]] std::string text() const;
  [[nodiscard]] std::string status_text() const;

 private:
  static void on_search_changed(GtkSearchEntry* entry, gpointer self);
  static void on_activate(GtkEntry* entry, gpointer self);
  static void on_search_mode(GObject* bar, GParamSpec*, gpointer self);
  static void on_counted(WebKitFindController*, guint matches, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  void search();
  void show_status();

  WebKitWebView* view_;
  WebKitFindController* controller_;
  GtkSearchBar* bar_;
  GtkEntry* entry_;
  GtkLabel* status_label_;
  window::FindStatus status_;
  std::string searched_;  // the text the find controller searches for
};

}  // namespace larkpost::gui
