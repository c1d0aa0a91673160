#include "services/notification/notification_service.h"

#include <string>
#include <utility>
#include <vector>

#include "core/runtime/command_args.h"
#include "core/support/program_path.h"
#include "embed/larkpost_notification_script.h"
#include "services/notification/notification_options.h"
#include "services/notification/notify_call.h"
#include "services/notification/notify_sender.h"

namespace larkpost::services::notification {

namespace {

// The notification page script (notification.js), final as it is: it replaces
// window.Notification and needs the bridge object.
std::string_view notification_page_script() {
  return {reinterpret_cast<const char*>(larkpost_notification_script),
          larkpost_notification_script_size};
}

// Whether the desktop shows a notification is no concern of whoever asked for it, so the outcome
// is dropped.
void send_in_background(const runtime::AppHandle& app, const NotificationOptions& options) {
  app.spawn([](std::string) {},
            [call = build_notify_call(options, support::running_executable_name(),
                                      app.config().product_name)] {
              if (auto address = session_bus_address()) {
                (void)send_notify(call, *address);
              }
            });
}

void notify(const runtime::AppHandle& app, const runtime::CommandCall& call,
            const runtime::Reply& reply) {
  auto options = runtime::required_arg<nlohmann::json>(call, "options");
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
const std::vector<runtime::Command> kCommands = {
    {"batch", runtime::Callers::main_window, nullptr},
    {"cancel", runtime::Callers::main_window, nullptr},
    {"check_permissions", runtime::Callers::main_window, nullptr},
    {"create_channel", runtime::Callers::main_window, nullptr},
    {"delete_channel", runtime::Callers::main_window, nullptr},
    {"get_active", runtime::Callers::main_window, nullptr},
    {"get_pending", runtime::Callers::main_window, nullptr},
    {"is_permission_granted", runtime::Callers::main_window,
     [](const runtime::AppHandle&, const runtime::CommandCall&, const runtime::Reply& reply) {
       reply.ok(true);
     }},
    {"list_channels", runtime::Callers::main_window, nullptr},
    {"notify", runtime::Callers::main_window, notify},
    {"permission_state", runtime::Callers::main_window, nullptr},
    {"register_action_types", runtime::Callers::main_window, nullptr},
    {"register_listener", runtime::Callers::main_window, nullptr},
    {"remove_active", runtime::Callers::main_window, nullptr},
    {"request_permission", runtime::Callers::main_window,
     [](const runtime::AppHandle&, const runtime::CommandCall&, const runtime::Reply& reply) {
       reply.ok("granted");
     }},
    {"show", runtime::Callers::main_window, nullptr},
};

class NotificationService final : public runtime::Service {
 public:
  std::string_view name() const override { return "notification"; }

  // Makes an owned copy of the static text, as the interface returns a std::string.
  std::string page_script() const override { return std::string(notification_page_script()); }

  std::span<const runtime::Command> commands() const override { return kCommands; }
};

}  // namespace

std::unique_ptr<runtime::Service> make_notification_service() {
  return std::make_unique<NotificationService>();
}

void notify_download_complete(const runtime::AppHandle& app, const std::string& file_name) {
  NotificationOptions options;
  options.title = "Download complete";
  options.body = file_name;
  send_in_background(app, options);
}

}  // namespace larkpost::services::notification
