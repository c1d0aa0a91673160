#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace larkpost::gui {

// The test hooks' Eval: runs `script` as the body of an async function in `view`'s top-level
// frame and answers `invocation` with the JSON text of its awaited value, or with an error when
// the script throws or the frame leaves the document the script runs in before it settles.
void answer_eval(WebKitWebView* view, const char* script, GDBusMethodInvocation* invocation);

}  // namespace larkpost::gui
