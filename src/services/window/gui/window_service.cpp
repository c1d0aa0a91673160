#include "services/window/gui/window_service.h"

#include <optional>
#include <string>
#include <vector>

#include "core/runtime/command_args.h"
#include "services/window/gui/monitors.h"
#include "services/window/screen_geometry.h"
#include "services/window/theme.h"

namespace larkpost::services::window {

namespace {

struct WindowEnv {
  const runtime::AppHandle& app;
  gui::WindowAccess& access;
};

// A window the call reads, with its description in the configuration record.
struct Target {
  GtkWindow* window;
  const runtime::WindowConfig& config;
};

const runtime::WindowConfig& config_for(const runtime::ConfigRecord& record,
                                        std::string_view label) {
  static const runtime::WindowConfig kUndescribed;
  for (const auto& config : record.windows) {
    if (config.label == label) {
      return config;
    }
  }
  return kUndescribed;
}

// Fails for an unknown window but not for one that merely lacks a configuration entry, so readers
// can rely on both members of the Target.
std::expected<Target, std::string> window_named(WindowEnv& env, const std::string& label) {
  GtkWindow* window = env.access.gtk_window(label);
  if (window == nullptr) {
    return std::unexpected("window " + label + " not found");
  }
  return Target{window, config_for(env.app.config(), label)};
}

// The window named by the optional "label" argument, else the calling window.
std::expected<Target, std::string> target_window(WindowEnv& env, const runtime::CommandCall& call) {
  auto label = runtime::optional_arg<std::string>(call, "label");
  if (!label) {
    return std::unexpected(label.error());
  }
  return window_named(env, label->value_or(call.window_label));
}

int scale_of(GtkWindow* window) {
  return gtk_widget_get_scale_factor(GTK_WIDGET(window));
}

// An unrealised window has no GdkWindow and reads as having no state flags, so the always-on-top,
// fullscreen and minimised queries answer false for it.
GdkWindowState state_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk != nullptr ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

// The outer frame, window manager decorations included, in logical pixels. Before the window is
// realised it is the client area at the position GTK will ask for.
ScreenRect frame_of(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk != nullptr) {
    // GDK gives the frame in root window coordinates, so its x and y can be used as a screen
    // position without further conversion.
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    return {frame.x, frame.y, frame.width, frame.height};
  }
  ScreenRect rect;
  gtk_window_get_position(window, &rect.x, &rect.y);
  gtk_window_get_size(window, &rect.width, &rect.height);
  return rect;
}

nlohmann::json inner_position(const Target& t) {
  int x = 0;
  int y = 0;
  // The origin of the GdkWindow is the client area's corner on the screen, without the window
  // manager's frame. With an origin of (100, 50) and a scale factor of 2 the answer is (200, 100).
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(t.window))) {
    gdk_window_get_origin(gdk, &x, &y);
  } else {
    gtk_window_get_position(t.window, &x, &y);
  }
  const int scale = scale_of(t.window);
  return position_json(x * scale, y * scale);
}

nlohmann::json inner_size(const Target& t) {
  int width = 0;
  int height = 0;
  // GTK can give this size before the window is realised, so no second path is needed here. Window
  // manager decorations are not counted, which is where the result can differ from outer_size.
  gtk_window_get_size(t.window, &width, &height);
  const int scale = scale_of(t.window);
  return size_json(width * scale, height * scale);
}

nlohmann::json outer_position(const Target& t) {
  // Position and size are scaled together from one frame. A frame at (100, 20) with a scale factor
  // of 2 is reported at (200, 40).
  const ScreenRect frame = to_physical(frame_of(t.window), scale_of(t.window));
  return position_json(frame.x, frame.y);
}

nlohmann::json outer_size(const Target& t) {
  const ScreenRect frame = to_physical(frame_of(t.window), scale_of(t.window));
  return size_json(frame.width, frame.height);
}

nlohmann::json cursor_position(const Target& t) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(t.window));
  GdkSeat* seat = gdk_display_get_default_seat(display);
  // A display may have no seat and a seat may have no pointer; in both cases x and y keep their
  // zeros and the page gets (0, 0) instead of an error.
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0;
  int y = 0;
  if (pointer != nullptr) {
    // The null stands for the screen, an output that GDK allows callers to leave out.
    gdk_device_get_position(pointer, nullptr, &x, &y);
  }
  const int scale = scale_of(t.window);
  return position_json(x * scale, y * scale);
}

nlohmann::json available_monitors(const Target& t) {
  nlohmann::json list = nlohmann::json::array();
  // The window serves only to find its display, so the list is the same for windows that share
  // one.
  for (GdkMonitor* monitor : monitors_of(gtk_widget_get_display(GTK_WIDGET(t.window)))) {
    list.push_back(monitor_json(monitor_info(monitor)));
  }
  return list;
}

nlohmann::json current_monitor(const Target& t) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(t.window));
  // GDK finds the monitor from a GdkWindow, so before the window is realised the answer is null.
  if (gdk == nullptr) {
    return nullptr;
  }
  return monitor_or_null(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk));
}

nlohmann::json primary_monitor(const Target& t) {
  // GDK may have no primary monitor to report, and the page then gets null.
  return monitor_or_null(
      gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(t.window))));
}

nlohmann::json scale_factor(const Target& t) {
  return scale_of(t.window);
}

nlohmann::json theme(const Target& t) {
  GtkSettings* settings = gtk_settings_get_for_screen(gtk_window_get_screen(t.window));
  // g_object_get writes a gboolean, which is an int, through this pointer, so the variable must
  // not become a bool.
  gboolean prefer_dark = FALSE;
  gchar* theme_name_text = nullptr;
  // The property list has to end with a null pointer, since g_object_get reads name and address
  // pairs until it meets one.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name_text, nullptr);
  // g_object_get hands over a newly allocated string, so it is copied first and then freed; g_free
  // accepts null when no theme name is set.
  const std::string gtk_theme = theme_name_text != nullptr ? theme_name_text : "";
  g_free(theme_name_text);
  // theme_name puts the window's configured theme first, so the two GTK settings matter only when
  // the description sets none.
  return std::string(theme_name(t.config.theme, prefer_dark != FALSE, gtk_theme));
}

nlohmann::json title(const Target& t) {
  const char* text = gtk_window_get_title(t.window);
  // An untitled window answers an empty string. The null pointer must not reach the JSON
  // constructor, which would read it as text.
  return text != nullptr ? text : "";
}

// Android activities and iOS scenes have no counterpart in a GTK window.
nlohmann::json no_identifier(const Target&) {
  return nullptr;
}

nlohmann::json is_always_on_top(const Target& t) {
  // Comparing with zero makes the answer a JSON boolean; the bare mask would be sent as a number.
  return (state_of(t.window) & GDK_WINDOW_STATE_ABOVE) != 0;
}
nlohmann::json is_closable(const Target& t) {
  // gboolean is an int, so without the comparison the page would get 0 or 1 in place of false or
  // true. The flag readers below compare for the same reason.
  return gtk_window_get_deletable(t.window) != FALSE;
}
nlohmann::json is_decorated(const Target& t) {
  return gtk_window_get_decorated(t.window) != FALSE;
}
nlohmann::json is_enabled(const Target& t) {
  return gtk_widget_get_sensitive(GTK_WIDGET(t.window)) != FALSE;
}
nlohmann::json is_focused(const Target& t) {
  return gtk_window_is_active(t.window) != FALSE;
}
nlohmann::json is_fullscreen(const Target& t) {
  return (state_of(t.window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}
// GTK has no maximise switch of its own: a window may be maximised when it may be resized and
// its description allows it.
nlohmann::json is_maximizable(const Target& t) {
  return t.config.maximizable && gtk_window_get_resizable(t.window) != FALSE;
}
nlohmann::json is_maximized(const Target& t) {
  return gtk_window_is_maximized(t.window) != FALSE;
}
nlohmann::json is_minimizable(const Target& t) {
  // Read from the description alone, so a window without an entry answers with the default of
  // WindowConfig.
  return t.config.minimizable;
}
nlohmann::json is_minimized(const Target& t) {
  return (state_of(t.window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}
nlohmann::json is_resizable(const Target& t) {
  return gtk_window_get_resizable(t.window) != FALSE;
}
nlohmann::json is_visible(const Target& t) {
  // This is the widget's own visible flag, not whether the user can see it: a minimised window can
  // still answer true.
  return gtk_widget_get_visible(GTK_WIDGET(t.window)) != FALSE;
}

// A command that reads one value of the target window.
template <nlohmann::json (*Read)(const Target&)>
runtime::Outcome query(WindowEnv& env, const runtime::CommandCall& call) {
  auto target = target_window(env, call);
  if (!target) {
    return std::unexpected(target.error());
  }
  return Read(*target);
}

runtime::Outcome get_all_windows(WindowEnv& env, const runtime::CommandCall&) {
  return nlohmann::json(env.access.window_labels());
}

// The monitor that holds the point {x, y}, given in physical pixels, or null.
runtime::Outcome monitor_from_point(WindowEnv& env, const runtime::CommandCall& call) {
  auto target = target_window(env, call);
  if (!target) {
    return std::unexpected(target.error());
  }
  auto x = runtime::required_arg<double>(call, "x");
  if (!x) {
    return std::unexpected(x.error());
  }
  auto y = runtime::required_arg<double>(call, "y");
  if (!y) {
    return std::unexpected(y.error());
  }
  for (GdkMonitor* monitor : monitors_of(gtk_widget_get_display(GTK_WIDGET(target->window)))) {
    const MonitorInfo info = monitor_info(monitor);
    if (contains(to_physical(info.geometry, info.scale), *x, *y)) {
      return nlohmann::json(monitor_json(info));
    }
  }
  return nlohmann::json(nullptr);
}

// Toggles the calling window between maximised and its normal size; a window that may not be
// maximised stays as it is.
runtime::Outcome internal_toggle_maximize(WindowEnv& env, const runtime::CommandCall& call) {
  auto target = window_named(env, call.window_label);
  if (!target) {
    return std::unexpected(target.error());
  }
  if (is_maximizable(*target).get<bool>()) {
    if (gtk_window_is_maximized(target->window)) {
      gtk_window_unmaximize(target->window);
    } else {
      gtk_window_maximize(target->window);
    }
  }
  return nlohmann::json(nullptr);
}

class WindowService final : public runtime::Service {
 public:
  explicit WindowService(gui::WindowAccess& access) {
    const auto on_window =
        runtime::synchronous<WindowEnv>([&access](const runtime::AppHandle& app) {
          return WindowEnv{app, access};
        });
    const auto twice = runtime::Callers::main_window_twice;
    commands_ = {
        {"activity_name", twice, on_window(query<no_identifier>)},
        {"available_monitors", twice, on_window(query<available_monitors>)},
        {"current_monitor", twice, on_window(query<current_monitor>)},
        {"cursor_position", twice, on_window(query<cursor_position>)},
        {"get_all_windows", twice, on_window(get_all_windows)},
        {"inner_position", twice, on_window(query<inner_position>)},
        {"inner_size", twice, on_window(query<inner_size>)},
        {"internal_toggle_maximize", twice, on_window(internal_toggle_maximize)},
        {"is_always_on_top", twice, on_window(query<is_always_on_top>)},
        {"is_closable", twice, on_window(query<is_closable>)},
        {"is_decorated", twice, on_window(query<is_decorated>)},
        {"is_enabled", twice, on_window(query<is_enabled>)},
        {"is_focused", twice, on_window(query<is_focused>)},
        {"is_fullscreen", twice, on_window(query<is_fullscreen>)},
        {"is_maximizable", twice, on_window(query<is_maximizable>)},
        {"is_maximized", twice, on_window(query<is_maximized>)},
        {"is_minimizable", twice, on_window(query<is_minimizable>)},
        {"is_minimized", twice, on_window(query<is_minimized>)},
        {"is_resizable", twice, on_window(query<is_resizable>)},
        {"is_visible", twice, on_window(query<is_visible>)},
        {"monitor_from_point", twice, on_window(monitor_from_point)},
        {"outer_position", twice, on_window(query<outer_position>)},
        {"outer_size", twice, on_window(query<outer_size>)},
        {"primary_monitor", twice, on_window(query<primary_monitor>)},
        {"scale_factor", twice, on_window(query<scale_factor>)},
        {"scene_identifier", twice, on_window(query<no_identifier>)},
        {"theme", twice, on_window(query<theme>)},
        {"title", twice, on_window(query<title>)},
    };
  }

  std::string_view name() const override { return "window"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  std::vector<runtime::Command> commands_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_window_service(gui::WindowAccess& access) {
  return std::make_unique<WindowService>(access);
}

}  // namespace larkpost::services::window
