/*
 * Picks the session bus address from the environment, falling back to a socket that must already
 * exist.
 */
#include "core/instance/session_address.h"

#include <gio/gio.h>

#include <filesystem>
#include <system_error>

namespace larkpost::instance {

std::optional<std::string> session_bus_address(const char* env_address, const char* runtime_dir) {
  if (env_address != nullptr && *env_address != '\0') {
    return std::string(env_address);
  }
  if (runtime_dir == nullptr || *runtime_dir == '\0') {
    return std::nullopt;
  }
  const std::filesystem::path socket = std::filesystem::path(runtime_dir) / "bus";
  std::error_code error;
  // The error_code overload reports a missing or unreadable path as false instead of throwing.
  if (!std::filesystem::is_socket(socket, error)) {
    return std::nullopt;
  }
  // Address values need percent-escaping: a space in the directory becomes "%20".
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

}  // namespace larkpost::instance
