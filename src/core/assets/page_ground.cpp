#include "core/assets/page_ground.h"

#include <algorithm>
#include <string>

namespace larkpost::assets {

namespace {

std::optional<std::uint8_t> hex_byte(std::string_view digits) {
  unsigned value = 0;
  for (const char c : digits) {
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return static_cast<std::uint8_t>(value);
}

// The colour of the first declaration of `property`: its name and a colon, spaces, then "#"
// and six hexadecimal digits ending the value (at a space, ";" or "}").
std::optional<Rgb> declared_colour(std::string_view page, std::string_view property) {
  const std::string declaration = std::string(property) + ":";
  const auto at = page.find(declaration);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view value = page.substr(at + declaration.size());
  value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
  if (value.size() < 8 || value[0] != '#' ||
      std::string_view(" \t\n;}").find(value[7]) == std::string_view::npos) {
    return std::nullopt;
  }
  const auto red = hex_byte(value.substr(1, 2));
  const auto green = hex_byte(value.substr(3, 2));
  const auto blue = hex_byte(value.substr(5, 2));
  if (!red || !green || !blue) {
    return std::nullopt;
  }
  return Rgb{*red, *green, *blue};
}

}  // namespace

std::optional<PageGround> page_ground(std::string_view page) {
  const auto light = declared_colour(page, "--paper");
  const auto dark = declared_colour(page, "--paper-dark");
  if (!light || !dark) {
    return std::nullopt;
  }
  return PageGround{*light, *dark};
}

}  // namespace larkpost::assets
