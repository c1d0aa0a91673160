#include "startup/service_origin.h"

#include <cstdlib>

#include "build_settings.h"
#include "core/support/test_events.h"

namespace larkpost::startup {

std::string service_origin(const char* test_override) {
  if constexpr (support::kTestHooks) {
    if (test_override != nullptr && *test_override != '\0') {
      return test_override;
    }
  }
  return build::kServiceOrigin;
}

std::string service_origin_from_environment() {
  if constexpr (support::kTestHooks) {
    return service_origin(std::getenv("LARKPOST_TEST_SERVICE_ORIGIN"));
  }
  return service_origin(nullptr);
}

}  // namespace larkpost::startup
