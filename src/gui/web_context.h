#pragma once

#include <webkit2/webkit2.h>

#include "core/runtime/context.h"

namespace larkpost::gui {

// The application's own URI scheme. Its host is "localhost", so the application origin is
// "app://localhost".
inline constexpr const char* kAssetScheme = "app";

// The web context every window of the application shares: website data kept between runs in
// the user's data and cache directories under the application identifier, and the asset
// scheme answered from the embedded table. With `sandboxed`, web processes run in WebKit's
// bubblewrap sandbox. `context` must outlive the returned object.
[[nodiscard]] WebKitWebContext* create_web_context(const runtime::Context& context, bool sandboxed);

}  // namespace larkpost::gui
