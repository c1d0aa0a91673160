#include "gui/test_page_overrides.h"

#include <algorithm>
#include <string>

#include "core/assets/origin_placeholder.h"

namespace larkpost::gui {

namespace {

constexpr std::string_view kHold = "const HOLD_MS = 1800;";

bool is_number(std::string_view text) {
  return !text.empty() && text.size() <= 6 &&
         std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::uint8_t> complete_test_page(std::span<const std::uint8_t> page,
                                             std::string_view service_origin, const char* hold_ms) {
  std::string text = assets::substitute_origin(
      std::string_view(reinterpret_cast<const char*>(page.data()), page.size()), service_origin);
  if (hold_ms != nullptr && is_number(hold_ms)) {
    if (const auto at = text.find(kHold); at != std::string::npos) {
      text.replace(at, kHold.size(), "const HOLD_MS = " + std::string(hold_ms) + ";");
    }
  }
  return {text.begin(), text.end()};
}

}  // namespace larkpost::gui
