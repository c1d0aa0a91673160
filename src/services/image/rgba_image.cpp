#include "services/image/rgba_image.h"

#include <utility>

namespace larkpost::services::image {

namespace {

// Large enough for any picture a page shows, small enough that width × height × 4 never
// overflows.
constexpr std::uint64_t kMaxSide = 65535;

}  // namespace

std::expected<RgbaImage, std::string> make_rgba_image(std::vector<std::uint8_t> rgba,
                                                      std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    return std::unexpected("image dimensions must be from 1 to 65535, found " +
                           std::to_string(width) + "x" + std::to_string(height));
  }
  // Each pixel takes four bytes: 2x3 needs 2 * 3 * 4 = 24, and 23 or 25 is refused.
  const std::uint64_t expected = width * height * 4;
  if (rgba.size() != expected) {
    return std::unexpected("expected " + std::to_string(expected) + " RGBA bytes for a " +
                           std::to_string(width) + "x" + std::to_string(height) + " image, found " +
                           std::to_string(rgba.size()));
  }
  return RgbaImage{static_cast<int>(width), static_cast<int>(height), std::move(rgba)};
}

}  // namespace larkpost::services::image
