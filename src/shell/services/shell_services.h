#pragma once

#include <memory>
#include <vector>

#include "shell/service.h"
#include "shell/window_access.h"

namespace larkpost::shell {

// The shell's own services that pages call: "app", "window", "webview", "menu", "tray", "path",
// "image" and "resources", in that order. The window, webview and tray services read GTK state
// through `access`, which must outlive them.
[[nodiscard]] std::vector<std::unique_ptr<Service>> make_shell_services(WindowAccess& access);

}  // namespace larkpost::shell
