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

// The bubblewrap that start-up's namespace test runs: the one WebKitGTK runs, or in test builds
// LARKPOST_TEST_BWRAP when it is set and not empty, so that a test can put a bubblewrap that
// fails in its place without taking the machine's away.
[[nodiscard]] std::string namespace_test_bubblewrap();

// Starts the namespace test: `bwrap` with `arguments`, keeping its standard error. The process
// that starts starts it as soon as it owns the single-instance name, so that it runs while the
// program library loads, and the first web process waits for its outcome.
// nullopt when `bwrap` is not an executable file or cannot be started.
[[nodiscard]] std::optional<support::HelperRun> start_sandbox_probe(
    const std::string& bwrap, const std::vector<std::string>& arguments);

}  // namespace larkpost::sandbox
