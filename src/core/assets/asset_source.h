#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larkpost::assets {

// One file of the embedded asset table: its key (the file's path below the frontend directory,
// starting with "/"), its Brotli stream and the size of the file the stream decodes to. The
// bytes are static data of the program.
struct AssetEntry {
  std::string_view key;
  const unsigned char* data;
  std::size_t size;
  std::size_t decoded_size;
};

// Read-only view of an asset table. It owns nothing: the entries must outlive it (the generated
// table is static data). Safe to use from any thread; nothing is cached, every lookup decodes.
class AssetSource {
 public:
  constexpr explicit AssetSource(std::span<const AssetEntry> entries) : entries_(entries) {}

  // The stored entry for `key`, or nullptr. Keys are compared byte for byte.
  [[nodiscard]] const AssetEntry* find(std::string_view key) const;

  // The decompressed bytes of the entry for `key`, or nullopt when the table has no such key.
  // An entry whose stream does not decode to its recorded size is an error carrying a message.
  [[nodiscard]] std::expected<std::optional<std::vector<std::uint8_t>>, std::string> lookup(
      std::string_view key) const;

 private:
  std::span<const AssetEntry> entries_;
};

}  // namespace larkpost::assets
