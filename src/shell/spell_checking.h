#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace larkpost::shell {

// Turns WebKit's spell checker on for the context of `view`, in the languages of the process's
// locale variables that have a dictionary installed (see spell_checking_languages), once a page
// other than `first_page` (the splash page) has finished loading in `view`. Loading a dictionary
// blocks the main thread for a good tenth of a second, which before then would stall the window's
// first paint and the splash page's animation; nothing is typed before the service page is there.
// Main thread only.
void check_spelling_after_first_page(WebKitWebView* view, std::string first_page);

}  // namespace larkpost::shell
