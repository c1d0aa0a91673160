#include "core/update/install/system_file.h"

#include <cstdlib>

#include "core/support/test_events.h"

namespace larkpost::update::install {

std::string system_file(std::string_view absolute_path) {
  if constexpr (support::kTestHooks) {
    const char* root = std::getenv("LARKPOST_TEST_SYSTEM_ROOT");
    if (root != nullptr && *root != '\0') {
      return std::string(root) + std::string(absolute_path);
    }
  }
  return std::string(absolute_path);
}

}  // namespace larkpost::update::install
