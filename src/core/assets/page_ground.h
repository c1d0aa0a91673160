#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace larkpost::assets {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour a page is painted on, in the light and the dark colour scheme.
struct PageGround {
  Rgb light;
  Rgb dark;

  friend bool operator==(const PageGround&, const PageGround&) = default;
};

// The ground `page` declares in its style: the first declarations of the custom properties
// "--paper" (light scheme) and "--paper-dark" (dark scheme), each a "#RRGGBB" colour. Nothing
// when either is missing or has another form.
[[nodiscard]] std::optional<PageGround> page_ground(std::string_view page);

}  // namespace larkpost::assets
