#pragma once

#include <memory>
#include <string>

#include "core/runtime/app_handle.h"
#include "core/runtime/service.h"

namespace larkpost::services::notification {

// The "notification" service: the page script that replaces window.Notification, "notify" (one
// desktop notification per call, sent on the task runner), "is_permission_granted" (always true)
// and "request_permission" (always "granted"). It keeps no state about what it sent.
[[nodiscard]] std::unique_ptr<runtime::Service> make_notification_service();

// One desktop notification saying that a download is complete, with `file_name` as its body. It is
// the Notify call the service makes, sent on the task runner the same way, its outcome dropped.
void notify_download_complete(const runtime::AppHandle& app, const std::string& file_name);

}  // namespace larkpost::services::notification
