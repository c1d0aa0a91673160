#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace larkpost::services::shell {

// What "open" takes from its surroundings.
struct OpenEnvironment {
  // The value of PATH that launchers are looked up on.
  std::string path_env;
  // Whether the process runs under the Windows Subsystem for Linux; asked only when no program
  // was named. The application passes running_under_wsl.
  std::function<bool()> under_wsl;
};

// The shell service's "open": checks `target` against the open scope (check_open_scope's message
// on a mismatch), then starts a launcher for it, detached, with the target as one argument of its
// own. With `program` (the result of program_for_name for the page's `with`) only that program is
// started. Otherwise the launchers are tried in order: wslview (only under WSL), xdg-open,
// gio with "open" before the target, gnome-open, kde-open; the first that starts ends the call, and
// when none starts the error of the last one tried is returned. Errors are the operating system's
// texts. Returns as soon as a launcher runs, without waiting for it. Any thread may call it.
[[nodiscard]] std::expected<void, std::string> open_target(
    std::string_view target, const std::optional<std::string>& program, const OpenEnvironment& env);

}  // namespace larkpost::services::shell
