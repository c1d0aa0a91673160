#pragma once

#include <expected>
#include <string>

#include "services/notification/notify_call.h"

namespace larkpost::services::notification {

// The session bus address by the D-Bus client's usual rule (DBUS_SESSION_BUS_ADDRESS, else the
// per-user bus), or GLib's error text.
[[nodiscard]] std::expected<std::string, std::string> session_bus_address();

// Opens a new connection to the message bus at `bus_address`, calls Notify on
// org.freedesktop.Notifications with `call` as its "(susssasa{sv}i)" arguments, waits for the
// reply (the notification id, which is dropped), and closes the connection. Text that is not valid
// UTF-8 is sent with U+FFFD in place of the bad bytes. Errors are GLib's texts: no bus, no
// notification server, or a D-Bus error reply.
//
// Blocks until the reply arrives or the call times out, so the application runs it on a
// task-runner thread and drops the outcome. Any thread may call it.
[[nodiscard]] std::expected<void, std::string> send_notify(const NotifyCall& call,
                                                           const std::string& bus_address);

}  // namespace larkpost::services::notification
