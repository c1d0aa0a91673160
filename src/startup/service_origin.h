#pragma once

#include <string>

namespace larkpost::startup {

// The service origin that the update endpoint, the splash page's target, the development URL
// and link routing all use: the build setting, or in test builds the value of
// LARKPOST_TEST_SERVICE_ORIGIN when that is set and not empty, so that every end-to-end test
// can send its program to a stand-in service of its own. `test_override` is that value (null
// when unset); release builds ignore it.
[[nodiscard]] std::string service_origin(const char* test_override);

// The environment's value for `service_origin`.
[[nodiscard]] std::string service_origin_from_environment();

}  // namespace larkpost::startup
