#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/assets/page_ground.h"
#include "core/runtime/config_record.h"

namespace larkpost::assets {
class AssetSource;
}  // namespace larkpost::assets

namespace larkpost::runtime {

// Pixels of an 8-bit RGBA image, row-major without padding. The pixels are static data of the
// program, so copies of an Image share them.
struct Image {
  std::span<const std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  // The same picture as PNG bytes, for consumers that need a file (the status-area icon).
  std::span<const std::uint8_t> png;
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Everything built once at start-up and handed to the application. Immutable afterwards.
struct Context {
  ConfigRecord config;
  const assets::AssetSource* assets = nullptr;
  // The colours the splash page of `assets` is painted on, when it declares them.
  std::optional<assets::PageGround> splash_ground;
  Image window_icon;
  // The window icon at the sizes the window hands the window manager, largest first.
  std::vector<Image> window_icon_list;
  // The product icon at the status area's size.
  Image tray_icon;
  PackageInfo package_info;
};

}  // namespace larkpost::runtime
