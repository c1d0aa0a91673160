#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace larkpost::assets {

// The media type of a file of the asset scheme. An ".svg" path is typed by its extension; other
// files by their leading bytes (PNG, JPEG, GIF, WebP, ICO, WOFF2, PDF); bytes that match no
// signature by the extension of `requested_path`, then by the extension of `found_key` (the table
// entry that answered), and finally as "application/octet-stream".
[[nodiscard]] std::string_view content_type_for(std::string_view requested_path,
                                                std::string_view found_key,
                                                std::span<const std::uint8_t> bytes);

}  // namespace larkpost::assets
