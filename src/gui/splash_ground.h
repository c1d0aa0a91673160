#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/assets/page_ground.h"

namespace larkpost::gui {

// Paints `window` and its web view `view` in the splash page's ground, in the scheme (light or
// dark) that WebKit shows the page in, while the splash page (`splash_url`) is the view's
// document or still loading as its first page: from the window's first frame on, what the page
// has not painted yet shows the page's own colour, not GTK's window colour or WebKit's white.
// Follows changes of the desktop's scheme. Any other document gets the view's own background and
// GTK's window colour back, as it would have had without. The view owns what this sets up. Main
// thread.
void paint_splash_ground(GtkWindow* window, WebKitWebView* view, std::string splash_url,
                         const assets::PageGround& ground);

}  // namespace larkpost::gui
