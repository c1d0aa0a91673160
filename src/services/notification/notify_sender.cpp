/*
 * Sends a NotifyCall over D-Bus with GLib's blocking calls. The caller first gets an address from
 * session_bus_address() and passes it to send_notify(), which opens a private connection for that
 * one call. GLib errors are turned into owned strings on the way out, so no GLib object reaches
 * the caller.
 */
#include "services/notification/notify_sender.h"

#include <gio/gio.h>

#include <memory>

namespace larkpost::services::notification {

namespace {

// GLib objects, errors and strings each have their own release function, and plain delete would be
// wrong for them.
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct CharsFree {
  void operator()(gchar* text) const { g_free(text); }
};

// Takes ownership of `error`, which must not be null. The message is copied into the result before
// the error is freed.
std::string take_message(GError* error) {
  std::unique_ptr<GError, ErrorFree> owned(error);
  return owned->message;
}

// A D-Bus string must be UTF-8 without NUL; C strings end at the first NUL anyway.
GVariant* string_variant(const std::string& text) {
  const char* c_text = text.c_str();
  if (g_utf8_validate(c_text, -1, nullptr)) {
    return g_variant_new_string(c_text);
  }
  std::unique_ptr<gchar, CharsFree> valid(g_utf8_make_valid(c_text, -1));
  return g_variant_new_string(valid.get());
}

// Builds the argument tuple from floating references: each container takes over its children, and
// the D-Bus call takes over the tuple. Nothing here is unreferenced, and the result must be handed
// on exactly once.
GVariant* notify_arguments(const NotifyCall& call) {
  GVariantBuilder actions;
  // The explicit element type lets an empty list be built, which is the usual case for actions.
  // The same holds for the hints.
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  for (const std::string& action : call.actions) {
    g_variant_builder_add_value(&actions, string_variant(action));
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  for (const auto& [name, value] : call.hints) {
    g_variant_builder_add_value(
        &hints, g_variant_new_dict_entry(string_variant(name),
                                         g_variant_new_variant(string_variant(value))));
  }
  // The order and types of these members form the D-Bus signature, so they must not be rearranged.
  GVariant* members[] = {
      string_variant(call.app_name), g_variant_new_uint32(call.replaces_id),
      string_variant(call.app_icon), string_variant(call.summary),
      string_variant(call.body),     g_variant_builder_end(&actions),
      g_variant_builder_end(&hints), g_variant_new_int32(call.expire_timeout),
  };
  return g_variant_new_tuple(members, G_N_ELEMENTS(members));
}

}  // namespace

std::expected<std::string, std::string> session_bus_address() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) {
    return std::unexpected(take_message(error));
  }
  std::string text(address);
  g_free(address);
  return text;
}

std::expected<void, std::string> send_notify(const NotifyCall& call,
                                             const std::string& bus_address) {
  GError* error = nullptr;
  // The message-bus flag makes GLib perform the Hello handshake, which a bus requires before it
  // routes calls.
  std::unique_ptr<GDBusConnection, ObjectUnref> connection(g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (!connection) {
    return std::unexpected(take_message(error));
  }
  GVariant* reply = g_dbus_connection_call_sync(
      connection.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "Notify", notify_arguments(call), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  // Closed before the reply is examined so that success and failure both close. The close error is
  // ignored with nullptr, as `error` may already hold the call's failure.
  g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
  if (reply == nullptr) {
    return std::unexpected(take_message(error));
  }
  g_variant_unref(reply);
  return {};
}

}  // namespace larkpost::services::notification
