#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace larkpost::embed_assets {

struct TableEntry {
  std::string key;
  std::vector<std::uint8_t> compressed;
  std::size_t decoded_size;
};

// C++ source that defines larkpost::assets::embedded_assets() over a static, read-only table of
// `entries`, in the order given. Keys are written as escaped string literals, so any file name
// yields valid source.
[[nodiscard]] std::string asset_table_source(std::span<const TableEntry> entries);

}  // namespace larkpost::embed_assets
