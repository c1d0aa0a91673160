#pragma once

#include "core/assets/asset_source.h"

namespace larkpost::assets {

// The table built from the frontend directory when the program was built. Defined by the source
// that larkpost_asset_table() generates, so only a target that calls it can link this. The
// returned source is static and lives as long as the program.
[[nodiscard]] const AssetSource& embedded_assets();

}  // namespace larkpost::assets
