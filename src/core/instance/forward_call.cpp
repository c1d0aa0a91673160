/*
 * Makes one blocking D-Bus call over a connection opened just for it, then closes that connection.
 * A failed connection ends the attempt early, and a failed call still reaches the cleanup.
 */
#include "core/instance/forward_call.h"

#include <gio/gio.h>

namespace larkpost::instance {

void forward_command_line(const std::string& address, const BusNames& names,
                          const std::vector<std::string>& argv, const std::string& cwd) {
  // The message bus flag makes GIO send the Hello call, without which the daemon routes nothing.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection == nullptr) {
    return;
  }
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("as"));
  for (const std::string& argument : argv) {
    g_variant_builder_add(&arguments, "s", argument.c_str());
  }
  // g_variant_new consumes the builder and the call takes the floating tuple, so only the reply
  // needs releasing.
  GVariant* reply = g_dbus_connection_call_sync(
      connection, names.bus_name.c_str(), names.object_path.c_str(), kInterfaceName, kMethodName,
      g_variant_new("(ass)", &arguments, cwd.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
      kForwardTimeoutMs, nullptr, nullptr);
  if (reply != nullptr) {
    g_variant_unref(reply);
  }
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
}

}  // namespace larkpost::instance
