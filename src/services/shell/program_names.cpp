/*
 * Turns a page-supplied name into the program to run by lowering its ASCII letters and searching a
 * fixed table, so a page cannot name a program outside that table.
 */
#include "services/shell/program_names.h"

#include <algorithm>
#include <array>
#include <utility>

namespace larkpost::services::shell {

namespace {

// The first member must be lower case, because only the incoming name is lowered: a key "Chrome"
// would never match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kPrograms{{
    {"open", "open"},
    {"start", "start"},
    {"xdg-open", "xdg-open"},
    {"gio", "gio"},
    {"gnome-open", "gnome-open"},
    {"kde-open", "kde-open"},
    {"wslview", "wslview"},
    {"firefox", "firefox"},
    {"chrome", "google-chrome"},
    {"google chrome", "google-chrome"},
    {"chromium", "chromium"},
    {"safari", "safari"},
}};

// Ignores the locale and leaves non-ASCII bytes unchanged.
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::expected<std::string, std::string> program_for_name(std::string_view name) {
  std::string lowered(name);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), ascii_lower);
  for (const auto& [accepted, program] : kPrograms) {
    if (lowered == accepted) {
      return std::string(program);
    }
  }
  // Quotes the name as the page wrote it, not the lowered copy.
  return std::unexpected("unknown program " + std::string(name));
}

}  // namespace larkpost::services::shell
