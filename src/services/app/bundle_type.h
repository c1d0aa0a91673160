#pragma once

#include <string>

namespace larkpost::services::app {

// The kind of package this program was installed from, as "app|bundle_type" answers it.
[[nodiscard]] std::string bundle_type();

}  // namespace larkpost::services::app
