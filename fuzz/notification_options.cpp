// Notification options: any JSON a page sends as `options` decodes or fails with a message,
// never with an exception.

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "check.h"
#include "services/notification/notification_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto options = nlohmann::json::parse(data, data + size, nullptr, false);
  if (options.is_discarded()) {
    return 0;
  }
  const auto decoded = larkpost::services::notification::decode_notification_options(options);
  if (!decoded) {
    larkpost::fuzz::require(!decoded.error().empty(), "a refusal says why");
  }
  return 0;
}
