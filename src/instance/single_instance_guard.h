#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app_handle.h"
#include "shell/service.h"

namespace larkpost::instance {

// Receives what a later launch forwarded: its arguments (program path first) and its working
// directory ("" when unknown). Called on the guard's bus thread, one call at a time, any number
// of times, so it may use only what the shell allows off the main thread.
using SecondInstanceHandler = std::function<void(
    const shell::AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd)>;

// The "single-instance" service. Initialising it makes this process the owner of the
// single-instance name on the session bus, or, when another process owns it, forwards
// `command_line` (raw, program path first) and the working directory to that owner and ends the
// process with status 0 through the shell's early exit. Without a reachable bus the process runs
// on unguarded, silently. At exit the owner gives the name back.
[[nodiscard]] std::unique_ptr<shell::Service> make_single_instance_guard(
    SecondInstanceHandler handler, std::vector<std::string> command_line);

}  // namespace larkpost::instance
