#pragma once

#include <webkit2/webkit2.h>

#include "core/assets/asset_source.h"

namespace larkpost::gui {

// Answers every request on `scheme` from the embedded asset table; nothing reaches the file
// system. `assets` must outlive `web`.
void register_asset_scheme(WebKitWebContext* web, const char* scheme,
                           const assets::AssetSource& assets);

}  // namespace larkpost::gui
