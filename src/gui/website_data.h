#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace larkpost::gui {

// Keeps the cookies of `web` in WebKit's SQLite cookie store in `data_directory`, the base
// directory of the context's other website data, so that a sign-in outlives the run: persistent
// cookies are kept, session cookies end with the run. The directory and the store are made open
// to the user only first; when that fails, cookies stay in memory for this run and standard error
// says so once, with the path and the reason. Naming the store starts WebKit's network process,
// which opens it, at once instead of with the first page.
void keep_cookies(WebKitWebContext* web, const std::string& data_directory);

}  // namespace larkpost::gui
