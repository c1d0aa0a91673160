#include "services/os/locale.h"

#include <algorithm>
#include <array>

namespace larkpost::services::os {

namespace {

std::string language_tag(std::string_view value) {
  std::string tag(value.substr(0, value.find_first_of(".@")));
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

}  // namespace

// Only the first tag in the ordered list of candidates is answered, and it can never be a
// duplicate, so the first usable variable decides.
std::optional<std::string> first_locale(const EnvLookup& env) {
  if (std::optional<std::string> language = env("LANGUAGE"); language && !language->empty()) {
    return language_tag(std::string_view(*language).substr(0, language->find(':')));
  }
  for (std::string_view name : std::array<std::string_view, 3>{"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (std::optional<std::string> value = env(name); value && !value->empty()) {
      return language_tag(*value);
    }
  }
  return std::nullopt;
}

}  // namespace larkpost::services::os
