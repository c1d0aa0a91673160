#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/libraries/appindicator_library.h"
#include "core/runtime/config_record.h"
#include "core/runtime/context.h"

namespace larkpost::gui {

// The status-area icon. Its menu is empty, it handles no events, and it does not keep the
// application alive. Main thread only.
class Tray {
 public:
  // Shows the icon described by `config` with `image` through the opened AppIndicator
  // `library`.
  [[nodiscard]] static std::expected<Tray, std::string> create(
      const libraries::AppIndicatorLibrary& library, const runtime::TrayConfig& config,
      const runtime::Image& image);
  Tray(Tray&& other) noexcept;
  Tray& operator=(Tray&&) = delete;
  ~Tray();

  // The configured id, "main" when the configuration gives none.
  [[nodiscard]] const std::string& id() const { return id_; }

  void set_title(const std::string& title);
  // The icon's description, which status areas show or read out in place of a tooltip.
  void set_tooltip(const std::string& tooltip);
  void set_visible(bool visible);
  // Shows the PNG picture `png` as the icon.
  [[nodiscard]] std::expected<void, std::string> set_icon(std::span<const std::uint8_t> png);
  // Where later icon pictures are written; nothing for the default, the user's runtime
  // directory.
  void set_icon_directory(std::optional<std::string> directory);

 private:
  Tray(libraries::AppIndicatorLibrary library, void* indicator, std::string id,
       std::string icon_file, std::string tooltip)
      : library_(library),
        indicator_(indicator),
        id_(std::move(id)),
        icon_file_(std::move(icon_file)),
        tooltip_(std::move(tooltip)) {}

  libraries::AppIndicatorLibrary library_;
  void* indicator_ = nullptr;
  std::string id_;
  // AppIndicator shows icons from files only; the picture goes to the user's runtime
  // directory (memory-backed) for the life of the process.
  std::string icon_file_;
  std::string tooltip_;
  std::optional<std::string> icon_directory_;
  // Each new picture gets a file name of its own: status areas may cache a picture by its name.
  std::uint32_t icon_changes_ = 0;
};

}  // namespace larkpost::gui
