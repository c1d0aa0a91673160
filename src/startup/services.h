#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/service.h"
#include "gui/window_access.h"

namespace larkpost::startup {

// The services that follow the single-instance guard, in registration order: "updater",
// "deep-link", "notification", "os" and "shell". The deep-link service takes its link from
// `command_line`.
[[nodiscard]] std::vector<std::unique_ptr<runtime::Service>> application_services(
    std::vector<std::string> command_line);

// The application's own services that pages call, registered after the application's: "event",
// "app", "window", "webview", "menu", "tray", "path", "image" and "resources", in that order. The
// window, webview and tray services read GTK state through `access`, which must outlive them.
[[nodiscard]] std::vector<std::unique_ptr<runtime::Service>> shell_services(
    gui::WindowAccess& access);

}  // namespace larkpost::startup
