#pragma once

#include <optional>
#include <string_view>

#include "core/runtime/config_record.h"

namespace larkpost::services::window {

// "dark" or "light": the window's own theme when its description sets one, otherwise the
// desktop's, which is dark when GTK prefers a dark variant or its theme's name ends in "-dark"
// or ":dark" (in any case).
[[nodiscard]] std::string_view theme_name(std::optional<runtime::Theme> window_theme,
                                          bool prefer_dark, std::string_view gtk_theme_name);

}  // namespace larkpost::services::window
