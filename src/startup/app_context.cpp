#include "startup/app_context.h"

#include <cstdint>

#include "core/assets/embedded_assets.h"
#include "embed/larkpost_icon_png.h"
#include "embed/larkpost_icon_rgba.h"
#include "startup/configuration.h"

namespace larkpost::startup {

namespace {

constexpr int kIconSide = 512;

runtime::Image icon_image() {
  return {
      .rgba = {reinterpret_cast<const std::uint8_t*>(larkpost_icon_rgba), larkpost_icon_rgba_size},
      .width = kIconSide,
      .height = kIconSide,
      .png = {reinterpret_cast<const std::uint8_t*>(larkpost_icon_png), larkpost_icon_png_size},
  };
}

}  // namespace

runtime::Context build_app_context() {
  runtime::Context context;
  context.config = make_config_record();
  context.assets = &assets::embedded_assets();
  context.window_icon = icon_image();
  // The tray shows the same pixels; Image copies share them.
  context.tray_icon = context.window_icon;
  context.package_info = make_package_info();
  return context;
}

}  // namespace larkpost::startup
