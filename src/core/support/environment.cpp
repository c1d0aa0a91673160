#include "core/support/environment.h"

#include <cstdlib>

namespace larkpost::support {

EnvLookup process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    if (const char* value = std::getenv(std::string(name).c_str())) {
      return value;
    }
    return std::nullopt;
  };
}

}  // namespace larkpost::support
