#include "services/notification/notification_service.h"

#include <string>
#include <utility>
#include <vector>

#include "core/runtime/command_args.h"
#include "services/notification/executable_name.h"
#include "services/notification/notification_options.h"
#include "services/notification/notification_script.h"
#include "services/notification/notify_call.h"
#include "services/notification/notify_sender.h"

namespace larkpost::services::notification {

namespace {

using larkpost::runtime::AppHandle;
using larkpost::runtime::Callers;
using larkpost::runtime::Command;
using larkpost::runtime::CommandCall;
using larkpost::runtime::Reply;

// Whether the desktop shows a notification is no concern of whoever asked for it, so the outcome
// is dropped.
void send_in_background(const AppHandle& app, const NotificationOptions& options) {
  app.spawn([call = build_notify_call(options, executable_file_name(), app.config().product_name)] {
    if (auto address = session_bus_address()) {
      (void)send_notify(call, *address);
    }
  });
}

void notify(const AppHandle& app, const CommandCall& call, const Reply& reply) {
  auto options = larkpost::runtime::required_arg<nlohmann::json>(call, "options");
  if (!options) {
    reply.error(options.error());
    return;
  }
  auto decoded = decode_notification_options(*options);
  if (!decoded) {
    reply.error("invalid args `options` for command `notify`: " + decoded.error());
    return;
  }
  reply.ok(nullptr);
  send_in_background(app, *decoded);
}

// Pages are granted the whole notification set; on this platform three commands are handled.
const std::vector<Command> kCommands = {
    {"batch", Callers::main_window, nullptr},
    {"cancel", Callers::main_window, nullptr},
    {"check_permissions", Callers::main_window, nullptr},
    {"create_channel", Callers::main_window, nullptr},
    {"delete_channel", Callers::main_window, nullptr},
    {"get_active", Callers::main_window, nullptr},
    {"get_pending", Callers::main_window, nullptr},
    {"is_permission_granted", Callers::main_window,
     [](const AppHandle&, const CommandCall&, const Reply& reply) { reply.ok(true); }},
    {"list_channels", Callers::main_window, nullptr},
    {"notify", Callers::main_window, notify},
    {"permission_state", Callers::main_window, nullptr},
    {"register_action_types", Callers::main_window, nullptr},
    {"register_listener", Callers::main_window, nullptr},
    {"remove_active", Callers::main_window, nullptr},
    {"request_permission", Callers::main_window,
     [](const AppHandle&, const CommandCall&, const Reply& reply) { reply.ok("granted"); }},
    {"show", Callers::main_window, nullptr},
};

class NotificationService final : public larkpost::runtime::Service {
 public:
  std::string_view name() const override { return "notification"; }

  std::string page_script() const override { return std::string(notification_page_script()); }

  std::span<const Command> commands() const override { return kCommands; }
};

}  // namespace

std::unique_ptr<larkpost::runtime::Service> make_notification_service() {
  return std::make_unique<NotificationService>();
}

void notify_download_complete(const AppHandle& app, const std::string& file_name) {
  NotificationOptions options;
  options.title = "Download complete";
  options.body = file_name;
  send_in_background(app, options);
}

}  // namespace larkpost::services::notification
