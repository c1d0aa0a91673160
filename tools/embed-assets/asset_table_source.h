#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/assets/page_ground.h"

namespace larkpost::embed_assets {

struct TableEntry {
  std::string key;
  std::vector<std::uint8_t> compressed;
  std::size_t decoded_size;
};

// C++ source that defines larkpost::assets::embedded_assets() over a static, read-only table of
// `entries`, in the order given, and larkpost::assets::embedded_splash_ground() giving
// `splash_ground`. Keys are written as escaped string literals, so any file name yields valid
// source.
[[nodiscard]] std::string asset_table_source(
    std::span<const TableEntry> entries, const std::optional<assets::PageGround>& splash_ground);

}  // namespace larkpost::embed_assets
