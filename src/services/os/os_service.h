#pragma once

#include <memory>
#include <string>

#include "core/runtime/service.h"

namespace larkpost::services::os {

// The "os" service with `version` as the distribution version text: its page script puts the
// system-information object on window, and "locale" answers the first locale of the process
// environment, read afresh on every call. It handles no other command.
[[nodiscard]] std::unique_ptr<runtime::Service> make_os_service(std::string version);

// The "os" service of the running system. The distribution version is detected once, from
// lsb_release on PATH and the release files under "/": lsb_release is started here, and
// initialising the service waits for it to exit.
[[nodiscard]] std::unique_ptr<runtime::Service> make_os_service();

}  // namespace larkpost::services::os
