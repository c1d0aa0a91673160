#include "services/window/theme.h"

#include <algorithm>
#include <cctype>

namespace larkpost::services::window {

namespace {

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  // The length test must come first, since a longer suffix would put the start of the comparison
  // before the text.
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                    [](char lower, char c) {
                      // Only the text is lowered, so the suffix must be given in lower case. The
                      // cast is needed because std::tolower is undefined for negative char values.
                      return std::tolower(static_cast<unsigned char>(c)) == lower;
                    });
}

}  // namespace

std::string_view theme_name(std::optional<runtime::Theme> window_theme, bool prefer_dark,
                            std::string_view gtk_theme_name) {
  if (window_theme) {
    return *window_theme == runtime::Theme::dark ? "dark" : "light";
  }
  const bool dark = prefer_dark || ends_with_ignoring_case(gtk_theme_name, "-dark") ||
                    ends_with_ignoring_case(gtk_theme_name, ":dark");
  return dark ? "dark" : "light";
}

}  // namespace larkpost::services::window
