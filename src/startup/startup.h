#pragma once

#include "core/instance/name_claim.h"
#include "core/runtime/app_handle.h"

namespace larkpost::startup {

// The main routine of the owner of the single-instance name (`claimed`, which the single-instance
// guard takes over): registers the services, builds the context on its own thread, builds the
// shell and runs it. Never returns; start-up failures exit with status 101.
[[noreturn]] void run_application(int argc, char** argv, instance::ClaimedName claimed);

// Centres, shows, unminimizes, focuses and raises the main window, leaving it an ordinary
// window. Does nothing when there is no main window.
void present_main_window(const runtime::AppHandle& app);

// Called once the main window exists: presents it and starts the background update task.
void setup(const runtime::AppHandle& app);

}  // namespace larkpost::startup
