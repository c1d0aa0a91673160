#include "services/notification/notification_service.h"

#include <string>
#include <utility>

#include "services/notification/executable_name.h"
#include "services/notification/notification_options.h"
#include "services/notification/notification_script.h"
#include "services/notification/notify_call.h"
#include "services/notification/notify_sender.h"
#include "shell/command_args.h"

namespace larkpost::services::notification {

namespace {

using larkpost::shell::AppHandle;
using larkpost::shell::CommandCall;
using larkpost::shell::Reply;

// Whether the desktop shows a notification is no concern of whoever asked for it, so the outcome
// is dropped.
void send_in_background(const AppHandle& app, const NotificationOptions& options) {
  app.spawn([call = build_notify_call(options, executable_file_name(), app.config().product_name)] {
    if (auto address = session_bus_address()) {
      (void)send_notify(call, *address);
    }
  });
}

class NotificationService final : public larkpost::shell::Service {
 public:
  std::string_view name() const override { return "notification"; }

  std::string page_script() const override { return std::string(notification_page_script()); }

  bool handle(const AppHandle& app, const CommandCall& call, const Reply& reply) override {
    if (call.command == "notify") {
      notify(app, call, reply);
    } else if (call.command == "is_permission_granted") {
      reply.ok(true);
    } else if (call.command == "request_permission") {
      reply.ok("granted");
    } else {
      return false;
    }
    return true;
  }

 private:
  void notify(const AppHandle& app, const CommandCall& call, const Reply& reply) const {
    auto options = larkpost::shell::required_arg<nlohmann::json>(call, "options");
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
};

}  // namespace

std::unique_ptr<larkpost::shell::Service> make_notification_service() {
  return std::make_unique<NotificationService>();
}

void notify_download_complete(const AppHandle& app, const std::string& file_name) {
  NotificationOptions options;
  options.title = "Download complete";
  options.body = file_name;
  send_in_background(app, options);
}

}  // namespace larkpost::services::notification
