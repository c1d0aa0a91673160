#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace larkpost::shell {

// Brings `view` back when its web process ends abnormally (a crash, or the memory limit): the
// view loads the page it showed again. After more than a few such ends in a short time (see
// CrashLimit) it shows `splash_url`, the splash page, with the retry panel at once, and holds it
// there until the user presses "Retry" instead of letting the page hand over on its own. Ends
// the program asked for are left alone. The watch lives as long as the view; main thread only.
void recover_lost_web_processes(WebKitWebView* view, std::string splash_url);

// A page the program itself opens in `view` (a link handed over by a later launch) ends the hold
// on the splash page, so that the page can load.
void release_retry_hold(WebKitWebView* view);

}  // namespace larkpost::shell
