#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/window/window_state.h"

namespace larkpost::window {

// Where the main window's state is kept: "window-state.json" in the directory named `identifier`
// under XDG_STATE_HOME (`xdg_state_home`) when that is an absolute path, otherwise under HOME's
// ".local/state". Nothing when neither gives an absolute path.
[[nodiscard]] std::optional<std::filesystem::path> window_state_file(
    std::optional<std::string_view> xdg_state_home, std::optional<std::string_view> home,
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
