#pragma once

#include <expected>
#include <string>

#include "shell/appindicator_library.h"
#include "shell/config_record.h"
#include "shell/context.h"

namespace larkpost::shell {

// The status-area icon. It has no menu and handles no events, and it does not keep the
// application alive.
class Tray {
 public:
  // Opens the AppIndicator library and shows the icon described by `config` with `image`.
  [[nodiscard]] static std::expected<Tray, std::string> create(const TrayConfig& config,
                                                               const Image& image);
  Tray(Tray&& other) noexcept;
  Tray& operator=(Tray&&) = delete;
  ~Tray();

 private:
  Tray(void* indicator, std::string icon_file) : indicator_(indicator), icon_file_(icon_file) {}

  void* indicator_ = nullptr;
  // AppIndicator shows icons from files only; the picture goes to the user's runtime
  // directory (memory-backed) for the life of the process.
  std::string icon_file_;
};

}  // namespace larkpost::shell
