#pragma once

#include <optional>

#include "core/assets/asset_source.h"
#include "core/assets/page_ground.h"

namespace larkpost::assets {

// The table built from the frontend directory when the program was built. Defined by the source
// that larkpost_asset_table() generates, so only a target that calls it can link this. The
// returned source is static and lives as long as the program.
[[nodiscard]] const AssetSource& embedded_assets();

// The ground the table's splash page ("/index.html") declares (see page_ground), read when the
// table was built; nothing when the table has no such page or the page declares none.
[[nodiscard]] std::optional<PageGround> embedded_splash_ground();

}  // namespace larkpost::assets
