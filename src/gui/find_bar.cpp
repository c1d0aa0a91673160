#include "gui/find_bar.h"

#include <string_view>

namespace larkpost::gui {

namespace {

constexpr guint32 kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// WebKit shows the current match by selecting it, so the page's own selection is kept while the
// bar is open and put back when it closes. The scripts run in a world of their own, where the
// page's scripts can neither see nor change what is kept.
constexpr const char* kSelectionWorld = "larkpost-find";
constexpr std::string_view kKeepSelection = R"((() => {
  const selection = getSelection();
  globalThis.keptSelection = Array.from({length: selection.rangeCount},
                                        (_, i) => selection.getRangeAt(i).cloneRange());
})())";
constexpr std::string_view kRestoreSelection = R"((() => {
  const kept = globalThis.keptSelection;
  if (!kept) return;
  delete globalThis.keptSelection;
  const selection = getSelection();
  selection.removeAllRanges();
  for (const range of kept) selection.addRange(range);
})())";

void run_in_selection_world(WebKitWebView* view, std::string_view script) {
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                      kSelectionWorld, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

FindBar::FindBar(GtkBox* box, WebKitWebView* view)
    : view_(view), controller_(webkit_web_view_get_find_controller(view)) {
  bar_ = GTK_SEARCH_BAR(gtk_search_bar_new());
  gtk_search_bar_set_show_close_button(bar_, TRUE);
  entry_ = GTK_ENTRY(gtk_search_entry_new());
  gtk_entry_set_width_chars(entry_, 30);
  status_label_ = GTK_LABEL(gtk_label_new(nullptr));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_pack_start(GTK_BOX(row), GTK_WIDGET(entry_), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), GTK_WIDGET(status_label_), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(bar_), row);
  gtk_box_pack_start(box, GTK_WIDGET(bar_), FALSE, FALSE, 0);
  gtk_box_reorder_child(box, GTK_WIDGET(bar_), 0);
  gtk_widget_show_all(GTK_WIDGET(bar_));
  // The entry takes the keyboard focus as soon as the bar opens, and the key that opened it is
  // released to the entry before GTK would realize it on the next frame.
  gtk_widget_realize(GTK_WIDGET(entry_));

  g_signal_connect(entry_, "search-changed", G_CALLBACK(on_search_changed), this);
  g_signal_connect(entry_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(bar_, "notify::search-mode-enabled", G_CALLBACK(on_search_mode), this);
  g_signal_connect(controller_, "counted-matches", G_CALLBACK(on_counted), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

FindBar::~FindBar() {
  // The web view and its controller outlive the bar when the window goes, and so do the widgets.
  g_signal_handlers_disconnect_by_data(controller_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(entry_, this);
  g_signal_handlers_disconnect_by_data(bar_, this);
}

void FindBar::open() {
  const bool was_open = is_open();
  if (!was_open) {
    run_in_selection_world(view_, kKeepSelection);
  }
  gtk_search_bar_set_search_mode(bar_, TRUE);
  // Selecting the text would not last: the entry loses its selection when WebKit selects the
  // match it finds and so takes the primary selection.
  gtk_entry_grab_focus_without_selecting(entry_);
  if (!was_open && has_text()) {
    // Closing cleared the highlights; the text still stands.
    search();
  }
}

void FindBar::close() {
  gtk_search_bar_set_search_mode(bar_, FALSE);
}

bool FindBar::is_open() const {
  return gtk_search_bar_get_search_mode(bar_) != FALSE;
}

bool FindBar::has_text() const {
  return gtk_entry_get_text_length(entry_) > 0;
}

std::string FindBar::text() const {
  return gtk_entry_get_text(entry_);
}

std::string FindBar::status_text() const {
  return gtk_label_get_text(status_label_);
}

void FindBar::find_again(FindDirection direction) {
  if (text() != searched_) {
    // Enter came before the entry's "search-changed", which it sends after a pause in typing.
    search();
    return;
  }
  if (direction == FindDirection::forward) {
    webkit_find_controller_search_next(controller_);
    status_.step_forward();
  } else {
    webkit_find_controller_search_previous(controller_);
    status_.step_back();
  }
  show_status();
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(entry_);
  searched_ = text;
  status_.restart(*text != '\0');
  if (*text == '\0') {
    webkit_find_controller_search_finish(controller_);
  } else {
    webkit_find_controller_search(controller_, text, kFindOptions, window::FindStatus::kCountLimit);
    webkit_find_controller_count_matches(controller_, text, kFindOptions,
                                         window::FindStatus::kCountLimit);
  }
  show_status();
}

void FindBar::show_status() {
  gtk_label_set_text(status_label_, status_.label().c_str());
  GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(entry_));
  if (status_.nothing_matches()) {
    gtk_style_context_add_class(style, GTK_STYLE_CLASS_ERROR);
  } else {
    gtk_style_context_remove_class(style, GTK_STYLE_CLASS_ERROR);
  }
}

void FindBar::on_search_changed(GtkSearchEntry*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (bar->text() != bar->searched_) {
    bar->search();
  }
}

void FindBar::on_activate(GtkEntry*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (!bar->has_text()) {
    return;
  }
  GdkModifierType state{};
  const bool shift = gtk_get_current_event_state(&state) && (state & GDK_SHIFT_MASK) != 0;
  bar->find_again(shift ? FindDirection::backward : FindDirection::forward);
}

void FindBar::on_search_mode(GObject*, GParamSpec*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (bar->is_open()) {
    return;
  }
  // However the bar was closed (Escape or its close button), the page gets its keys back.
  webkit_find_controller_search_finish(bar->controller_);
  run_in_selection_world(bar->view_, kRestoreSelection);
  gtk_widget_grab_focus(GTK_WIDGET(bar->view_));
}

void FindBar::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  // A new document has a selection and matches of its own.
  if (event == WEBKIT_LOAD_FINISHED && bar->is_open() && bar->has_text()) {
    run_in_selection_world(bar->view_, kKeepSelection);
    bar->search();
  }
}

void FindBar::on_counted(WebKitFindController*, guint matches, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  bar->status_.counted(matches);
  bar->show_status();
}

}  // namespace larkpost::gui
