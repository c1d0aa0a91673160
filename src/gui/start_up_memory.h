#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace larkpost::gui {

// Hands the memory that start-up freed back to the system once the first page of
// `service_origin` has finished loading in `view`. Start-up frees most of what it allocates (the
// configuration's text, the splash page's decoded files, the status-area icon, GTK's theme), and
// glibc keeps the freed pages of its heaps resident until it is asked to trim them. Once per
// process. Main thread.
void release_start_up_memory(WebKitWebView* view, const std::string& service_origin);

}  // namespace larkpost::gui
