#include "startup/app_context.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/assets/embedded_assets.h"
#include "embed/larkpost_icon_png.h"
#include "embed/larkpost_icon_rgba.h"
#include "embed/larkpost_tray_icon_png.h"
#include "embed/larkpost_tray_icon_rgba.h"
#include "embed/larkpost_window_icons_rgba.h"
#include "startup/configuration.h"

namespace larkpost::startup {

namespace {

// Must match the embedded pixel data: at four bytes a pixel, 512 by 512 takes 1,048,576 bytes.
constexpr int kIconSide = 512;

runtime::Image icon_image() {
  return {
      .rgba = {reinterpret_cast<const std::uint8_t*>(larkpost_icon_rgba), larkpost_icon_rgba_size},
      .width = kIconSide,
      .height = kIconSide,
      .png = {reinterpret_cast<const std::uint8_t*>(larkpost_icon_png), larkpost_icon_png_size},
  };
}

runtime::Image tray_icon_image() {
  return {
      .rgba = {reinterpret_cast<const std::uint8_t*>(larkpost_tray_icon_rgba),
               larkpost_tray_icon_rgba_size},
      .width = LARKPOST_TRAY_ICON_SIDE,
      .height = LARKPOST_TRAY_ICON_SIDE,
      .png = {reinterpret_cast<const std::uint8_t*>(larkpost_tray_icon_png),
              larkpost_tray_icon_png_size},
  };
}

// Each side's pixels follow the larger one's in the embedded list.
std::vector<runtime::Image> window_icon_list() {
  constexpr int kSides[] = {LARKPOST_WINDOW_ICON_SIDES};
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(larkpost_window_icons_rgba);
  std::vector<runtime::Image> list;
  std::size_t offset = 0;
  for (int side : kSides) {
    const auto length = static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4;
    list.push_back({.rgba = {pixels + offset, length}, .width = side, .height = side, .png = {}});
    offset += length;
  }
  return list;
}

}  // namespace

runtime::Context build_app_context() {
  runtime::Context context;
  context.config = make_config_record();
  context.assets = &assets::embedded_assets();
  context.splash_ground = assets::embedded_splash_ground();
  context.window_icon = icon_image();
  context.window_icon_list = window_icon_list();
  context.tray_icon = tray_icon_image();
  context.package_info = make_package_info();
  return context;
}

}  // namespace larkpost::startup
