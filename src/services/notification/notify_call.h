#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "services/notification/notification_options.h"

namespace larkpost::services::notification {

// The arguments of one org.freedesktop.Notifications.Notify call, in call order.
struct NotifyCall {
  std::string app_name;
  std::uint32_t replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;
  std::map<std::string, std::string> hints;  // each value is sent as a string variant
  std::int32_t expire_timeout = -1;          // the server's default time-out

  bool operator==(const NotifyCall&) const = default;
};

// The call for `options`: app_name is `executable_name`; app_icon is `icon`, else
// `executable_name`; summary is `title`, else `product_name`; body is `body`, else ""; no actions;
// the hint "sound-name" only when `sound` is given; replaces_id 0 and time-out -1.
[[nodiscard]] NotifyCall build_notify_call(const NotificationOptions& options,
                                           std::string_view executable_name,
                                           std::string_view product_name);

}  // namespace larkpost::services::notification
