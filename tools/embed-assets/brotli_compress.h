#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace larkpost::embed_assets {

// `bytes` as one Brotli stream (RFC 7932) at quality 11 with the default 4 MiB window, so any
// conforming decoder reads it without options.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(
    std::span<const std::uint8_t> bytes);

}  // namespace larkpost::embed_assets
