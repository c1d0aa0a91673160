#pragma once

#include <memory>

#include "core/runtime/service.h"
#include "services/shell/open_target.h"

namespace larkpost::services::shell {

// The "shell" service with `env` as its surroundings: its page script hands links that would open
// a new window to "open", and "open" starts a desktop launcher for a web, mail or telephone
// target. It offers no command that runs other programs.
[[nodiscard]] std::unique_ptr<runtime::Service> make_shell_service(OpenEnvironment env);

// The "shell" service of the running process: launchers are looked up on PATH as it is when each
// call arrives, and the test for the Windows Subsystem for Linux reads "/" once, when first needed.
[[nodiscard]] std::unique_ptr<runtime::Service> make_shell_service();

}  // namespace larkpost::services::shell
