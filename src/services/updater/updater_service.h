#pragma once

#include <memory>

#include "core/runtime/service.h"

namespace larkpost::services::updater {

// The "updater" service. At start-up it reads the record's "updater" section, refuses endpoints
// that do not use https unless the section allows plain transport ("The configured updater
// endpoint must use a secure protocol like `https`."), and keeps its settings and the resource
// table as application state. Pages call "check", "download", "download_and_install" and
// "install".
[[nodiscard]] std::unique_ptr<runtime::Service> make_updater_service();

}  // namespace larkpost::services::updater
