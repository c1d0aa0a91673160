#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/support/process_start.h"

namespace larkpost::sandbox {

// How a run of the namespace test ended; its output is what bubblewrap wrote to standard error,
// at most 4 KiB of it.
using ProbeOutcome = support::HelperOutcome;

// The arguments that make bubblewrap build what WebKit's web-process sandbox builds (new PID,
// IPC, UTS and network namespaces, a user namespace of its own where it runs unprivileged, a
// fresh /proc and /dev) and run `true_program` in it.
[[nodiscard]] std::vector<std::string> namespace_test_arguments(const std::string& true_program);

// Starts the namespace test: `bwrap` with `arguments`, keeping its standard error. Start-up
// starts it as early as it can and waits for it just before the first web process is needed.
// nullopt when `bwrap` is not an executable file or cannot be started.
[[nodiscard]] std::optional<support::HelperRun> start_sandbox_probe(
    const std::string& bwrap, const std::vector<std::string>& arguments);

}  // namespace larkpost::sandbox
