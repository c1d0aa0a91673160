#pragma once

#include <array>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace larkpost::libraries {

// The status-area icon's library, opened at run time so that the program does not depend on
// one of the two AppIndicator families being installed.
struct AppIndicatorLibrary {
  using NewFn = void* (*)(const char* id, const char* icon_name, int category);
  using SetStatusFn = void (*)(void* indicator, int status);
  using SetStringFn = void (*)(void* indicator, const char* text);
  using SetIconFullFn = void (*)(void* indicator, const char* icon_name, const char* description);
  using SetMenuFn = void (*)(void* indicator, void* menu);  // menu: a GtkMenu

  NewFn create = nullptr;
  SetStatusFn set_status = nullptr;
  SetStringFn set_title = nullptr;
  SetStringFn set_icon_theme_path = nullptr;
  SetIconFullFn set_icon_full = nullptr;
  SetMenuFn set_menu = nullptr;
};

// Tried in this order; the first that opens is used.
inline constexpr std::array<std::string_view, 4> kAppIndicatorLibraries = {
    "libayatana-appindicator3.so.1", "libappindicator3.so.1", "libayatana-appindicator3.so",
    "libappindicator3.so"};

// Opens the first library of `candidates` that loads. When none does, the error is
// "Failed to load ayatana-appindicator3 or appindicator3 dynamic library" followed by each
// loader error, in order, on a line of its own. The library stays loaded for the process.
[[nodiscard]] std::expected<AppIndicatorLibrary, std::string> load_appindicator(
    std::span<const std::string_view> candidates = kAppIndicatorLibraries);

}  // namespace larkpost::libraries
