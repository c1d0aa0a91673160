#pragma once

#include <functional>
#include <optional>
#include <string>

#include <gtk/gtk.h>

namespace larkpost::gui {

// The path the user chose to save to, or nothing when they cancelled.
using SaveAnswer = std::optional<std::string>;

// Shows the desktop's save dialog (the desktop portal's where there is one) over `parent`, which
// may be null, opening in `folder` with `name` proposed; replacing an existing file needs the
// user's confirmation. Returns at once; `answer` is called once on the main thread when the user is
// done.
void ask_where_to_save(GtkWindow* parent, const std::string& folder, const std::string& name,
                       std::function<void(SaveAnswer)> answer);

}  // namespace larkpost::gui
