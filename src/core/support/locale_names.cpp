/*
 * Collects locale names from the environment in order of preference, cutting each value at its
 * codeset or modifier.
 */
#include "core/support/locale_names.h"

#include <array>

namespace larkpost::support {

namespace {

std::string without_codeset(std::string_view value) {
  // With neither character present, find_first_of gives npos and the whole value is kept.
  return std::string(value.substr(0, value.find_first_of(".@")));
}

}  // namespace

std::vector<std::string> locale_names(const EnvLookup& env) {
  std::vector<std::string> names;
  if (std::optional<std::string> language = env("LANGUAGE"); language && !language->empty()) {
    std::string_view rest = *language;
    for (;;) {
      const std::size_t colon = rest.find(':');
      // The last part has no colon, so npos takes the rest: "de_AT.UTF-8:en" gives "de_AT", then
      // "en".
      names.push_back(without_codeset(rest.substr(0, colon)));
      if (colon == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(colon + 1);
    }
  }
  for (std::string_view name : std::array<std::string_view, 3>{"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (std::optional<std::string> value = env(name); value && !value->empty()) {
      names.push_back(without_codeset(*value));
    }
  }
  return names;
}

}  // namespace larkpost::support
