#pragma once

#include <glib.h>
#include <gtk/gtk.h>

#include <optional>
#include <string_view>

namespace larkpost::gui {

// GTK's dark-theme preference for the desktop portal's appearance setting "color-scheme":
// 1 (prefer dark) gives true, 0 (no preference) and 2 (prefer light) give false. `value` is the
// setting as the portal sends it, inside any number of variant wrappers ("Read" adds one more
// than "ReadOne" and "SettingChanged"). Anything but a uint32 gives nothing.
[[nodiscard]] std::optional<bool> prefer_dark_theme(GVariant* value);

// Whether WebKit shows pages in their dark scheme (prefers-color-scheme: dark): when GTK prefers
// a dark theme (`prefer_dark_theme`, "gtk-application-prefer-dark-theme", which
// follow_desktop_colour_scheme sets from the desktop) or GTK's theme is a dark variant by its
// name (`theme_name`, "gtk-theme-name", ending in "-dark" or "-Dark").
[[nodiscard]] bool pages_shown_dark(bool prefer_dark_theme, std::string_view theme_name);
// The same for the current values of `settings`.
[[nodiscard]] bool pages_shown_dark(GtkSettings* settings);

// Reads the desktop's colour scheme from the portal on the session bus and follows its changes
// for the rest of the process, so that GTK's "gtk-application-prefer-dark-theme" (and with it
// the web view's prefers-color-scheme) matches the desktop. Where no portal answers, GTK keeps
// its own preference. Connects to the bus at once and asks the portal without waiting for its
// answer: called before the windows are created, the answer has arrived by the time the main
// loop first runs, and the window's first frame is drawn in the desktop's scheme. Main thread,
// once, after GTK is initialised.
void follow_desktop_colour_scheme();

}  // namespace larkpost::gui
