#pragma once

#include <glib.h>

#include <optional>

namespace larkpost::gui {

// GTK's dark-theme preference for the desktop portal's appearance setting "color-scheme":
// 1 (prefer dark) gives true, 0 (no preference) and 2 (prefer light) give false. `value` is the
// setting as the portal sends it, inside any number of variant wrappers ("Read" adds one more
// than "ReadOne" and "SettingChanged"). Anything but a uint32 gives nothing.
[[nodiscard]] std::optional<bool> prefer_dark_theme(GVariant* value);

// Reads the desktop's colour scheme from the portal on the session bus and follows its changes
// for the rest of the process, so that GTK's "gtk-application-prefer-dark-theme" (and with it
// the web view's prefers-color-scheme) matches the desktop. Where no portal answers, GTK keeps
// its own preference. Never blocks: the bus and the portal are reached asynchronously. Main
// thread, once, after GTK is initialised.
void follow_desktop_colour_scheme();

}  // namespace larkpost::gui
