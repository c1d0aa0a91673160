#pragma once

#include <string>

#include <gtk/gtk.h>

namespace larkpost::gui {

// The title of the dialog that tells the user a download could not be written.
inline constexpr const char* kSaveFailureTitle = "Download Failed";

// Tells the user, in a dialog over `parent` (which may be null), that the file `name` could not
// be saved and why (`reason`, the system's words). Returns at once; the dialog closes itself.
void show_save_failure(GtkWindow* parent, const std::string& name, const std::string& reason);

}  // namespace larkpost::gui
