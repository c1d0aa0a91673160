#pragma once

#include <optional>
#include <string>

#include "core/sandbox/sandbox_probe.h"

namespace larkpost::sandbox {

// Where WebKitGTK looks for the sandbox's helpers: it was built with these paths.
inline constexpr const char* kBubblewrapPath = "/usr/bin/bwrap";
inline constexpr const char* kDbusProxyPath = "/usr/bin/xdg-dbus-proxy";

// Whether web content runs sandboxed, and when it does not, the one line that says why.
struct SandboxChoice {
  bool enabled = false;
  std::string notice;
};

// Decides from the namespace test's outcome (nullopt: bubblewrap is not installed) and whether
// the D-Bus proxy is installed. WebKitGTK ends the whole program when its sandbox cannot start,
// so anything short of a clean test run turns the sandbox off.
[[nodiscard]] SandboxChoice choose_sandbox(const std::optional<ProbeOutcome>& probe,
                                           bool dbus_proxy_installed);

}  // namespace larkpost::sandbox
