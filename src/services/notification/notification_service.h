#pragma once

#include <memory>

#include "shell/service.h"

namespace larkpost::services::notification {

// The "notification" service: the page script that replaces window.Notification, "notify" (one
// desktop notification per call, sent on the task runner), "is_permission_granted" (always true)
// and "request_permission" (always "granted"). It keeps no state about what it sent.
[[nodiscard]] std::unique_ptr<larkpost::shell::Service> make_notification_service();

}  // namespace larkpost::services::notification
