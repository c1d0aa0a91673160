#pragma once

#include <webkit2/webkit2.h>

#include "core/window/navigation_policy.h"

namespace larkpost::gui {

// Brings `view` back when its web process ends abnormally (a crash, or the memory limit): the
// view loads the page it showed again. After more than a few such ends in a short time (see
// CrashLimit) it shows the splash page of `hold`, asks it for its retry panel at once, and sets
// the hold, so that the window's navigation policy keeps the page there until the user presses
// "Retry". Ends the program asked for are left alone. `hold` must outlive the view; main thread
// only.
void recover_lost_web_processes(WebKitWebView* view, window::SplashHold& hold);

}  // namespace larkpost::gui
