/*
 * Builds an asset table in memory for tests. Content is compressed, stored together with its key
 * and recorded as an entry pointing at both, and source() offers the entries for lookup. The table
 * has to outlive a source taken from it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "brotli_compress.h"
#include "core/assets/asset_source.h"

namespace larkpost::assets::testing {

// A small asset table built in the test: entries keep pointers into `streams_`, which a deque
// never moves.
class HandmadeTable {
 public:
  // If compression fails, the test is marked as failed and an empty stream is stored, so the test
  // goes on without an exception.
  void add(std::string_view key, std::string_view content) {
    const std::vector<std::uint8_t> bytes(content.begin(), content.end());
    auto stream = embed_assets::brotli_compress(bytes);
    EXPECT_TRUE(stream.has_value());
    add_stream(key, stream.value_or(std::vector<std::uint8_t>{}), content.size());
  }

  // The decoded size is recorded unchecked, which lets a test claim a wrong one.
  void add_stream(std::string_view key, std::vector<std::uint8_t> stream,
                  std::size_t decoded_size) {
    const auto& stored = streams_.emplace_back(std::move(stream));
    const auto& name = keys_.emplace_back(key);
    entries_.push_back({name, stored.data(), stored.size(), decoded_size});
  }

  [[nodiscard]] AssetSource source() const { return AssetSource(entries_); }

 private:
  std::deque<std::vector<std::uint8_t>> streams_;
  // A deque as well, because a short string keeps its characters inside the object, and moving it
  // would leave views of the key dangling.
  std::deque<std::string> keys_;
  std::vector<AssetEntry> entries_;
};

}  // namespace larkpost::assets::testing
