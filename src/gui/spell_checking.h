#pragma once

#include <webkit2/webkit2.h>

namespace larkpost::gui {

// Turns WebKit's spell checker on for the context of `view`, in the languages of the process's
// locale variables that have a dictionary installed (see spell_checking_languages), the first
// time a page in `view` puts the caret or a selection in something editable. Loading the
// dictionaries blocks the main thread for a good tenth of a second and keeps some 6 MiB (the
// en_US word list and the enchant providers) for the life of the process: someone who only reads
// their mail never pays for them, and nobody pays while the window starts or the service page
// first appears. Main thread only.
void check_spelling_once_editing(WebKitWebView* view);

}  // namespace larkpost::gui
