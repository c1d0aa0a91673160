#pragma once

#include <optional>
#include <string>

namespace larkpost::instance {

// The session bus address from the environment values given: `env_address`
// (DBUS_SESSION_BUS_ADDRESS) when set and not empty, else the per-user socket "bus" in
// `runtime_dir` (XDG_RUNTIME_DIR) when that socket exists. Nothing when neither applies: the
// program never launches a bus of its own, since a bus autolaunched for this login would outlive
// the program and tie later launches to it. Null pointers stand for unset variables.
[[nodiscard]] std::optional<std::string> session_bus_address(const char* env_address,
                                                             const char* runtime_dir);

}  // namespace larkpost::instance
