#include "gui/colour_scheme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <string_view>

namespace larkpost::gui {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

void apply(GVariant* value) {
  const std::optional<bool> dark = prefer_dark_theme(value);
  GtkSettings* settings = gtk_settings_get_default();
  // A value of an unexpected type leaves the setting as it was, rather than switching it to light.
  if (dark && settings != nullptr) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", *dark ? TRUE : FALSE, nullptr);
  }
}

void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant* parameters, gpointer) {
  // g_variant_get needs a value that fits its format string, so a signal of another shape is
  // dropped first.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
    return;
  }
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  // The two strings point into parameters and must not be freed, while the value comes with a
  // reference of its own that is released below.
  g_variant_get(parameters, "(&s&s@v)", &name_space, &key, &value);
  // The subscription filters on the namespace only, so changes to its other keys arrive here too.
  if (std::string_view(name_space) == kAppearance && std::string_view(key) == kColorScheme) {
    apply(value);
  }
  g_variant_unref(value);
}

// Declared ahead because on_reply and read_setting refer to each other.
void read_setting(GDBusConnection* bus, const char* method, const char* fallback_method);

// `fallback_method` is the method to try when the portal does not know the one just called.
void on_reply(GObject* source, GAsyncResult* result, gpointer fallback_method) {
  auto* bus = G_DBUS_CONNECTION(source);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(bus, result, &error);
  if (reply == nullptr) {
    // No portal, or one without the setting: GTK keeps its own preference.
    if (fallback_method != nullptr &&
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
      // The second read carries no fallback, so there are at most two: "ReadOne", then "Read".
      read_setting(bus, static_cast<const char*>(fallback_method), nullptr);
    }
    g_error_free(error);
    return;
  }
  GVariant* value = g_variant_get_child_value(reply, 0);
  apply(value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void read_setting(GDBusConnection* bus, const char* method, const char* fallback_method) {
  // The expected type "(v)" makes GDBus report a reply of another shape as an error, so on_reply
  // can take child 0 unchecked. The method names are string literals, so the fallback pointer is
  // still valid when the reply comes.
  g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettingsInterface, method,
                         g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_reply,
                         const_cast<char*>(fallback_method));
}

}  // namespace

bool pages_shown_dark(bool prefer_dark_theme, std::string_view theme_name) {
  return prefer_dark_theme || theme_name.ends_with("-dark") || theme_name.ends_with("-Dark");
}

bool pages_shown_dark(GtkSettings* settings) {
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  const bool dark = pages_shown_dark(prefer_dark != FALSE, theme_name != nullptr ? theme_name : "");
  g_free(theme_name);
  return dark;
}

std::optional<bool> prefer_dark_theme(GVariant* value) {
  // Takes its own reference, so the loop can release each layer after fetching the next without
  // touching the caller's.
  GVariant* inner = g_variant_ref(value);
  // A uint32 1 inside two variants is unwrapped twice and gives true; one that arrives bare skips
  // the loop.
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* next = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = next;
  }
  std::optional<bool> dark;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    dark = g_variant_get_uint32(inner) == 1;
  }
  g_variant_unref(inner);
  return dark;
}

void follow_desktop_colour_scheme() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    // No session bus: GTK keeps its own preference.
    return;
  }
  // Subscribed before the first read, so a change made meanwhile is not missed. The
  // subscription and the connection stay for the life of the process.
  g_dbus_connection_signal_subscribe(bus, kPortalName, kSettingsInterface, "SettingChanged",
                                     kPortalPath, kAppearance, G_DBUS_SIGNAL_FLAGS_NONE,
                                     on_setting_changed, nullptr, nullptr);
  // Portals older than version 2 of the interface only have "Read".
  read_setting(bus, "ReadOne", "Read");
}

}  // namespace larkpost::gui
