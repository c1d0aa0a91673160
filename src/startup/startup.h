#pragma once

#include "core/runtime/app_handle.h"
#include "gui/desktop_presence.h"
#include "startup/owner_entry.h"

namespace larkpost::startup {

// The main routine of the owner of the single-instance name (`start.claimed`, which the
// single-instance guard takes over): registers the services, builds the context on its own
// thread, builds the application and runs it. Never returns; start-up failures exit with status
// 101.
[[noreturn]] void run_application(int argc, char** argv, OwnerStart start);

// The service origin whose page titles give the dock its unread count, the installed desktop
// entry's name, and where the main window's state is kept: under XDG_STATE_HOME, or HOME's
// ".local/state", as the environment gives them.
[[nodiscard]] gui::DesktopPresence desktop_presence();

// Centres, shows, unminimizes, focuses and raises the main window, leaving it an ordinary
// window. Does nothing when there is no main window.
void present_main_window(const runtime::AppHandle& app);

// Called once the main window exists: presents it and starts the background update task.
void setup(const runtime::AppHandle& app);

}  // namespace larkpost::startup
