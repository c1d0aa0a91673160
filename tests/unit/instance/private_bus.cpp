/*
 * Runs a dbus-daemon child, takes the bus address from its first line of output and opens separate
 * client connections to it, until the destructor kills the daemon and waits for its end.
 */
#include "private_bus.h"

namespace larkpost::instance::testing {

PrivateBus::PrivateBus() {
  // --print-address=1 sends the address to stdout, which is the pipe read below. --nofork keeps
  // the daemon our direct child, so the destructor stops the right process.
  daemon_ = g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                           G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                             nullptr, "dbus-daemon", "--session", "--nofork", "--print-address=1",
                             nullptr);
  if (daemon_ == nullptr) {
    return;
  }
  GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
  // Blocks until a line or the end of the output arrives; with no line, address_ stays empty.
  if (gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr)) {
    address_ = line;
    g_free(line);
  }
  g_object_unref(lines);
}

PrivateBus::~PrivateBus() {
  if (daemon_ != nullptr) {
    g_subprocess_force_exit(daemon_);
    g_subprocess_wait(daemon_, nullptr, nullptr);
    g_object_unref(daemon_);
  }
}

GDBusConnection* PrivateBus::connect() const {
  // The message-bus flag makes GIO register with the daemon, without which it would not route
  // calls. The result is null on failure.
  return g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

}  // namespace larkpost::instance::testing
