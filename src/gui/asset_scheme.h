#pragma once

#include <string_view>

#include <webkit2/webkit2.h>

#include "core/assets/asset_source.h"

namespace larkpost::gui {

// Answers every request on `scheme` from the embedded asset table; nothing reaches the file
// system. `assets` must outlive `web`. Test builds fill `service_origin` into the pages as they
// are served (test_page_overrides.h); other builds have it in the table already.
void register_asset_scheme(WebKitWebContext* web, const char* scheme,
                           const assets::AssetSource& assets, std::string_view service_origin);

}  // namespace larkpost::gui
