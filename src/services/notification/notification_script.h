#pragma once

#include <string_view>

namespace larkpost::services::notification {

// The notification page script (notification.js), final as it is: it takes no values from C++.
// It replaces window.Notification and needs the bridge object. The text is static and lives for
// the whole process.
[[nodiscard]] std::string_view notification_page_script();

}  // namespace larkpost::services::notification
