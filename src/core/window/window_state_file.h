#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/support/environment.h"
#include "core/window/window_state.h"

namespace larkpost::window {

// Where the main window's state is kept: "window-state.json" in the directory named `identifier`
// in the user's state directory (support::user_directory). Nothing when that is not known.
[[nodiscard]] std::optional<std::filesystem::path> window_state_file(const support::EnvLookup& env,
                                                                     std::string_view identifier);

// The state kept in `file`. Fails with "cannot read {path}: {reason}" or "damaged window state".
[[nodiscard]] std::expected<WindowState, std::string> read_window_state(
    const std::filesystem::path& file);

// Replaces `file` with `state`. The directory is made open to its owner only (see
// make_owner_only_directory), the text goes to a new owner-only file beside `file`, which is
// flushed to disk and then renamed over it: a run that ends half-way leaves the old file whole.
// Fails with the directory's error or "cannot write {path}: {reason}".
[[nodiscard]] std::expected<void, std::string> write_window_state(const std::filesystem::path& file,
                                                                  const WindowState& state);

}  // namespace larkpost::window
