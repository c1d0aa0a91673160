#include "services/os/locale.h"

#include <algorithm>

#include "core/support/locale_names.h"

namespace larkpost::services::os {

// Only the first name in the ordered list of candidates is answered, and it can never be a
// duplicate, so the first usable variable decides.
std::optional<std::string> first_locale(const support::EnvLookup& env) {
  std::vector<std::string> names = support::locale_names(env);
  if (names.empty()) {
    return std::nullopt;
  }
  std::string tag = std::move(names.front());
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

}  // namespace larkpost::services::os
