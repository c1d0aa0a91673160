#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace larkpost::services::image {

// An image a page made or loaded: 8-bit RGBA pixels, row-major without padding. Held in the
// resource table.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The image of `rgba` pixels with these dimensions. Fails with a description when a dimension is
// zero or larger than 65535, or when `rgba` does not hold exactly width × height × 4 bytes.
[[nodiscard]] std::expected<RgbaImage, std::string> make_rgba_image(std::vector<std::uint8_t> rgba,
                                                                    std::uint64_t width,
                                                                    std::uint64_t height);

}  // namespace larkpost::services::image
