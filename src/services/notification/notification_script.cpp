/*
 * Exposes the embedded script bytes as text without copying; the separate size means no
 * terminating NUL is needed.
 */
#include "services/notification/notification_script.h"

#include "embed/larkpost_notification_script.h"

namespace larkpost::services::notification {

std::string_view notification_page_script() {
  return {reinterpret_cast<const char*>(larkpost_notification_script),
          larkpost_notification_script_size};
}

}  // namespace larkpost::services::notification
