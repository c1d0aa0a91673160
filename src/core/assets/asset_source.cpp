#include "core/assets/asset_source.h"

#include <brotli/decode.h>

#include <algorithm>

namespace larkpost::assets {

const AssetEntry* AssetSource::find(std::string_view key) const {
  // The table holds a handful of files, so a scan beats any index.
  const auto it = std::ranges::find(entries_, key, &AssetEntry::key);
  return it == entries_.end() ? nullptr : &*it;
}

std::expected<std::optional<std::vector<std::uint8_t>>, std::string> AssetSource::lookup(
    std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) {
    return std::nullopt;
  }
  // The recorded size lets the output be allocated once. A stream that decodes to more than
  // that runs out of room and fails; one that decodes to less is caught by the size check.
  std::vector<std::uint8_t> bytes(entry->decoded_size);
  std::size_t decoded = bytes.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(entry->size, entry->data, &decoded, bytes.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry->decoded_size) {
    return std::unexpected("asset " + std::string(key) + " is corrupt: its stream does not decode");
  }
  return bytes;
}

}  // namespace larkpost::assets
