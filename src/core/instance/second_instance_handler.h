#pragma once

#include <string>

#include "core/instance/single_instance_guard.h"

namespace larkpost::instance {

// The handler of forwarded command lines. When the main window exists it is shown and focused,
// and the first "larkpost://" argument, if any, sends its web view to the matching page of
// `service_origin` through the web view's own navigation, so the link's text is never script.
// Without a main window the call is dropped. Requests are posted; nothing waits for them.
[[nodiscard]] SecondInstanceHandler second_instance_handler(std::string service_origin);

}  // namespace larkpost::instance
