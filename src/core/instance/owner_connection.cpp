#include "core/instance/owner_connection.h"

#include <optional>
#include <utility>

namespace larkpost::instance {

namespace {

// The bus daemon's RequestName flag and replies.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kNameExists = 3;

GDBusConnection* connect(const std::string& address) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

// The RequestName reply code, or nothing when the call itself failed.
std::optional<guint32> request_name(GDBusConnection* connection, const std::string& bus_name) {
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", bus_name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply == nullptr) {
    return std::nullopt;
  }
  guint32 code = 0;
  g_variant_get(reply, "(u)", &code);
  g_variant_unref(reply);
  return code;
}

}  // namespace

std::expected<std::unique_ptr<OwnerConnection>, ClaimFailure> OwnerConnection::claim(
    const std::string& address, const BusNames& names) {
  GDBusConnection* connection = connect(address);
  if (connection == nullptr) {
    return std::unexpected(ClaimFailure::unavailable);
  }
  std::unique_ptr<OwnerConnection> owner(new OwnerConnection(connection));
  if (!owner->serve_object(names.object_path)) {
    return std::unexpected(ClaimFailure::unavailable);
  }
  const auto reply = request_name(connection, names.bus_name);
  if (reply == kNameExists) {
    return std::unexpected(ClaimFailure::name_taken);
  }
  if (reply != kPrimaryOwner) {
    return std::unexpected(ClaimFailure::unavailable);
  }
  owner->thread_ = std::thread([context = owner->context_, loop = owner->loop_] {
    g_main_context_push_thread_default(context);
    g_main_loop_run(loop);
    g_main_context_pop_thread_default(context);
  });
  return owner;
}

OwnerConnection::~OwnerConnection() {
  if (thread_.joinable()) {
    // A quit from here could come before the bus thread's loop has started, and the loop would
    // then run for ever; a quit queued on the loop's own context always takes effect.
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
  }
  if (registration_ != 0) {
    g_dbus_connection_unregister_object(connection_, registration_);
  }
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

bool OwnerConnection::serve_object(const std::string& object_path) {
  static const GDBusInterfaceVTable vtable = {on_method_call, nullptr, nullptr, {}};
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospectionXml, nullptr);
  // Calls are dispatched to the main context that is the thread default when the object is
  // registered: the bus thread's, which no other code iterates.
  g_main_context_push_thread_default(context_);
  registration_ = g_dbus_connection_register_object(
      connection_, object_path.c_str(), node->interfaces[0], &vtable, this, nullptr, nullptr);
  g_main_context_pop_thread_default(context_);
  g_dbus_node_info_unref(node);
  return registration_ != 0;
}

void OwnerConnection::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                     const gchar*, GVariant* body,
                                     GDBusMethodInvocation* invocation, gpointer self) {
  // GDBus has already checked the body against the introspection data and answered a body of
  // another type with an InvalidArgs error, so here it is always "(ass)".
  gchar** argv = nullptr;
  const gchar* cwd = nullptr;
  g_variant_get(body, "(^a&s&s)", &argv, &cwd);
  std::vector<std::string> arguments(argv, argv + g_strv_length(argv));
  g_free(argv);
  auto* owner = static_cast<OwnerConnection*>(self);
  CallReceiver receiver;
  {
    std::lock_guard lock(owner->receiver_mutex_);
    receiver = owner->receiver_;
    if (!receiver) {
      // A launch while the owner is still starting: its link is followed once the application
      // can take it.
      owner->held_.push_back({std::move(arguments), cwd});
    }
  }
  if (receiver) {
    receiver(std::move(arguments), cwd);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void OwnerConnection::receive_with(CallReceiver receiver) {
  // The lock is held while the held calls are handed over, so that a call arriving meanwhile
  // waits for them and the order is kept.
  std::lock_guard lock(receiver_mutex_);
  receiver_ = std::move(receiver);
  for (auto& call : std::exchange(held_, {})) {
    receiver_(std::move(call.argv), std::move(call.cwd));
  }
}

void OwnerConnection::release_name(const std::string& bus_name) const {
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ReleaseName", g_variant_new("(s)", bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, nullptr);
  if (reply != nullptr) {
    g_variant_unref(reply);
  }
}

}  // namespace larkpost::instance
