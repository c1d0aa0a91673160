#pragma once

#include <string>

#include "services/os/os_description.h"

namespace larkpost::services::os {

// The system-information page script (os.js) with `description` filled in: it defines
// window.__LARKPOST_OS__, a non-writable, non-configurable property holding a frozen object with
// the seven members. The values enter the script only as a script literal
// (runtime::script_literal), so any text arrives intact and can end neither the literal nor a
// script element.
[[nodiscard]] std::string os_page_script(const OsDescription& description);

}  // namespace larkpost::services::os
