#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "services/image/rgba_image.h"

namespace larkpost::services::image {

// Decodes an encoded picture (PNG, JPEG, ICO, … as gdk-pixbuf's loaders read them) to RGBA.
[[nodiscard]] std::expected<RgbaImage, std::string> decode_image(
    std::span<const std::uint8_t> encoded);

// Reads and decodes the picture file at `path`.
[[nodiscard]] std::expected<RgbaImage, std::string> load_image(const std::string& path);

[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_png(
    const RgbaImage& image);

}  // namespace larkpost::services::image
