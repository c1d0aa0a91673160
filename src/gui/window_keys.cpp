#include "gui/window_keys.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "gui/application_end.h"

namespace larkpost::gui {

namespace {

static_assert(window::keysym::kEscape == GDK_KEY_Escape && window::keysym::kLeft == GDK_KEY_Left &&
              window::keysym::kRight == GDK_KEY_Right && window::keysym::kF3 == GDK_KEY_F3 &&
              window::keysym::kF5 == GDK_KEY_F5);

unsigned key_modifiers(guint state) {
  unsigned modifiers = 0;
  if ((state & GDK_SHIFT_MASK) != 0) {
    modifiers |= window::modifier::kShift;
  }
  if ((state & GDK_CONTROL_MASK) != 0) {
    modifiers |= window::modifier::kControl;
  }
  if ((state & GDK_MOD1_MASK) != 0) {
    modifiers |= window::modifier::kAlt;
  }
  if ((state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0) {
    modifiers |= window::modifier::kSuper;
  }
  return modifiers;
}

// The key's unshifted value in each layout group, the first group first.
std::vector<unsigned> group_keyvals(GdkKeymap* keymap, guint16 keycode) {
  GdkKeymapKey* keys = nullptr;
  guint* keyvals = nullptr;
  gint count = 0;
  std::vector<std::pair<gint, unsigned>> by_group;
  if (gdk_keymap_get_entries_for_keycode(keymap, keycode, &keys, &keyvals, &count)) {
    for (gint i = 0; i < count; ++i) {
      if (keys[i].level == 0) {
        by_group.emplace_back(keys[i].group, keyvals[i]);
      }
    }
    g_free(keys);
    g_free(keyvals);
  }
  std::ranges::sort(by_group);
  std::vector<unsigned> values;
  values.reserve(by_group.size());
  for (const auto& [group, keyval] : by_group) {
    values.push_back(keyval);
  }
  return values;
}

// The letter at the key's place on a US keyboard when the layout gives it on no key at all.
unsigned untypeable_us_letter(GdkKeymap* keymap, guint16 keycode) {
  const unsigned letter = window::us_letter_at(keycode);
  if (letter == 0) {
    return 0;
  }
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(keymap, letter, &keys, &count)) {
    g_free(keys);
    return count > 0 ? 0 : letter;
  }
  return letter;
}

std::optional<window::WindowAction> key_action(const GdkEventKey& event) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
  const std::vector<unsigned> groups = group_keyvals(keymap, event.hardware_keycode);
  return window::action_for_key(
      {.keyval = event.keyval,
       .modifiers = key_modifiers(event.state),
       .group_keyvals = groups,
       .untypeable_us_letter = untypeable_us_letter(keymap, event.hardware_keycode)});
}

// Keys the page handles never come back, so only the latest few are kept: enough presses and
// releases for a second of fast typing into a page that is slow to answer.
constexpr std::size_t kPassedKeysKept = 32;

gboolean run_print_dialog(gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  webkit_print_operation_run_dialog(operation,
                                    GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  g_object_unref(operation);
  return G_SOURCE_REMOVE;
}

gboolean quit_when_idle(gpointer app) {
  quit_application(GTK_APPLICATION(app));
  return G_SOURCE_REMOVE;
}

}  // namespace

WindowKeys::WindowKeys(GtkWindow* window, GtkBox* box, WebKitWebView* view)
    : window_(window), box_(box), view_(view) {
  // The window's handler runs before the focused widget, the web view or the find bar, sees the
  // key.
  g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key_press), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(on_key_release), this);
  // The web view takes every button press it is given, so its parents never see them.
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view_, "grab-notify", G_CALLBACK(on_grab_notify), this);
}

WindowKeys::~WindowKeys() {
  stop_watching_grab();
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
}

gboolean WindowKeys::on_key_press(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* keys = static_cast<WindowKeys*>(self);
  // WebKit hands each key the page did not handle back to the window, in order but maybe much
  // later. The window decided on it when it first came, and what it had to act on may have
  // changed since: Alt+Left let through with no history must not go back once a link has been
  // followed.
  if (keys->handed_back(*event)) {
    return keys->end_at_view(event);
  }
  if (const auto action = key_action(*event); action && keys->perform(*action)) {
    return TRUE;
  }
  keys->pass_to_page(*event);
  return FALSE;
}

gboolean WindowKeys::on_key_release(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* keys = static_cast<WindowKeys*>(self);
  if (keys->handed_back(*event)) {
    return keys->end_at_view(event);
  }
  keys->pass_to_page(*event);
  return FALSE;
}

gboolean WindowKeys::on_key_during_grab(GtkWidget*, GdkEventKey* event, gpointer self) {
  // A key the page was slow to leave comes back while a modal dialog or a menu holds the grab,
  // and GTK hands it to that instead of the window: it was typed for the page, not for the
  // dialog, where Enter would even confirm it.
  auto* keys = static_cast<WindowKeys*>(self);
  if (!keys->handed_back(*event)) {
    return FALSE;
  }
  gtk_widget_event(GTK_WIDGET(keys->view_), reinterpret_cast<GdkEvent*>(event));
  return TRUE;
}

void WindowKeys::on_grab_notify(GtkWidget*, gboolean was_grabbed, gpointer self) {
  auto* keys = static_cast<WindowKeys*>(self);
  keys->stop_watching_grab();
  if (was_grabbed) {
    return;
  }
  // The web view has just been shadowed: the grab that did it is the group's newest.
  GtkWidget* grab = gtk_window_group_get_current_grab(gtk_window_get_group(keys->window_));
  if (grab != nullptr && gtk_widget_get_toplevel(grab) != GTK_WIDGET(keys->window_)) {
    keys->watch_grab(grab);
  }
}

void WindowKeys::pass_to_page(const GdkEventKey& event) {
  passed_to_page_.push_back({event.type, event.time, event.hardware_keycode});
  if (passed_to_page_.size() > kPassedKeysKept) {
    passed_to_page_.pop_front();
  }
}

bool WindowKeys::handed_back(const GdkEventKey& event) {
  const PassedKey key{event.type, event.time, event.hardware_keycode};
  if (auto found = std::ranges::find(passed_to_page_, key); found != passed_to_page_.end()) {
    passed_to_page_.erase(found);
    return true;
  }
  return false;
}

bool WindowKeys::end_at_view(GdkEventKey* event) {
  // WebKit sends a key it hands back through GTK once more and takes the next key event that
  // reaches the web view as that key returning; a key that ended elsewhere would make the web
  // view swallow the next one meant for the page. GTK delivers it to the focus, which may have
  // moved to the find bar since the key was pressed.
  if (gtk_window_get_focus(window_) == GTK_WIDGET(view_)) {
    return false;
  }
  gtk_widget_event(GTK_WIDGET(view_), reinterpret_cast<GdkEvent*>(event));
  return true;
}

void WindowKeys::watch_grab(GtkWidget* grab) {
  grab_holder_ = grab;
  g_object_add_weak_pointer(G_OBJECT(grab), reinterpret_cast<gpointer*>(&grab_holder_));
  // A grab widget inside its window sees keys before its window does.
  g_signal_connect(grab, "key-press-event", G_CALLBACK(on_key_during_grab), this);
  g_signal_connect(grab, "key-release-event", G_CALLBACK(on_key_during_grab), this);
}

void WindowKeys::stop_watching_grab() {
  if (grab_holder_ == nullptr) {
    return;
  }
  g_signal_handlers_disconnect_by_data(grab_holder_, this);
  g_object_remove_weak_pointer(G_OBJECT(grab_holder_), reinterpret_cast<gpointer*>(&grab_holder_));
  grab_holder_ = nullptr;
}

gboolean WindowKeys::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  const auto action = window::action_for_button(event->button);
  return action && static_cast<WindowKeys*>(self)->perform(*action);
}

FindBar& WindowKeys::open_find_bar() {
  if (!find_bar_) {
    // Built on first use, so that start-up pays nothing for it.
    find_bar_ = std::make_unique<FindBar>(box_, view_);
  }
  find_bar_->open();
  return *find_bar_;
}

bool WindowKeys::perform(window::WindowAction action) {
  const bool finding = find_bar_ && find_bar_->is_open() && find_bar_->has_text();
  switch (action) {
    case window::WindowAction::kReload:
      webkit_web_view_reload(view_);
      return true;
    case window::WindowAction::kReloadBypassingCache:
      webkit_web_view_reload_bypass_cache(view_);
      return true;
    case window::WindowAction::kBack:
      if (!webkit_web_view_can_go_back(view_)) {
        return false;
      }
      webkit_web_view_go_back(view_);
      return true;
    case window::WindowAction::kForward:
      if (!webkit_web_view_can_go_forward(view_)) {
        return false;
      }
      webkit_web_view_go_forward(view_);
      return true;
    case window::WindowAction::kFind:
      open_find_bar();
      return true;
    case window::WindowAction::kFindNext:
    case window::WindowAction::kFindPrevious:
      if (finding) {
        find_bar_->find_again(action == window::WindowAction::kFindNext ? FindDirection::forward
                                                                        : FindDirection::backward);
      } else {
        open_find_bar();
      }
      return true;
    case window::WindowAction::kCloseFind:
      if (!find_bar_ || !find_bar_->is_open()) {
        return false;
      }
      find_bar_->close();
      return true;
    case window::WindowAction::kPrint:
      // The dialog runs a loop of its own; it starts once this key press is done with.
      g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_print_dialog, g_object_ref(view_),
                      g_object_unref);
      return true;
    case window::WindowAction::kQuit:
      if (GtkApplication* app = gtk_window_get_application(window_)) {
        // Destroying the windows ends this object too, so that waits until the key press is done.
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, quit_when_idle, g_object_ref(app), g_object_unref);
        return true;
      }
      return false;
    case window::WindowAction::kCloseWindow:
      gtk_window_close(window_);
      return true;
  }
  return false;
}

}  // namespace larkpost::gui
