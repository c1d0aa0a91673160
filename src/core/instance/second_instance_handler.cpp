#include "core/instance/second_instance_handler.h"

#include "core/instance/link_route.h"

namespace larkpost::instance {

SecondInstanceHandler second_instance_handler(std::string service_origin) {
  return
      [origin = std::move(service_origin)](
          const runtime::AppHandle& app, const std::vector<std::string>& argv, const std::string&) {
        const auto window = app.window("main");
        if (!window) {
          return;
        }
        window->request(runtime::request::Show{});
        window->request(runtime::request::Focus{});
        if (auto target = link_target(argv, origin)) {
          window->request(runtime::request::Navigate{std::move(*target)});
        }
      };
}

}  // namespace larkpost::instance
