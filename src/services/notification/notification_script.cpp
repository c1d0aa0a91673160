#include "services/notification/notification_script.h"

extern "C" const unsigned char larkpost_notification_script[];
extern "C" const unsigned long larkpost_notification_script_size;

namespace larkpost::services::notification {

std::string_view notification_page_script() {
  return {reinterpret_cast<const char*>(larkpost_notification_script),
          larkpost_notification_script_size};
}

}  // namespace larkpost::services::notification
