/*
 * Maps the decoded options to Notify arguments, filling gaps from the two names. Fallbacks apply
 * only to nullopt: a title given as "" stays empty instead of becoming the product name.
 */
#include "services/notification/notify_call.h"

namespace larkpost::services::notification {

NotifyCall build_notify_call(const NotificationOptions& options, std::string_view executable_name,
                             std::string_view product_name) {
  NotifyCall call;
  call.app_name = executable_name;
  call.app_icon = options.icon.value_or(std::string(executable_name));
  call.summary = options.title.value_or(std::string(product_name));
  call.body = options.body.value_or("");
  if (options.sound) {
    call.hints.emplace("sound-name", *options.sound);
  }
  return call;
}

}  // namespace larkpost::services::notification
