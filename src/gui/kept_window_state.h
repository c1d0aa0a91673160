#pragma once

#include <filesystem>

#include <gtk/gtk.h>

#include "core/runtime/config_record.h"

namespace larkpost::gui {

// Gives `window` the state kept in `file` at the end of the last run, fitted to the monitors
// there are now; with no file, or a damaged one, the window keeps `config`'s size, silently. From
// then on follows the window and writes its state to `file` within a second of each change and
// when it is destroyed (failures are dropped: nothing reports to the user after start-up). Call
// before the window is first shown. True when the window was given a place of its own (a kept
// position, or maximized), which centring it would undo.
bool keep_window_state(GtkWindow* window, const runtime::WindowConfig& config,
                       const std::filesystem::path& file);

}  // namespace larkpost::gui
