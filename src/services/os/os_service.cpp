#include "services/os/os_service.h"

#include <cstdlib>
#include <utility>

#include "services/os/distro_detection.h"
#include "services/os/locale.h"
#include "services/os/os_description.h"
#include "services/os/os_page_script.h"
#include "services/shell/program_lookup.h"

namespace larkpost::services::os {

namespace {

using larkpost::shell::AppHandle;
using larkpost::shell::CommandCall;
using larkpost::shell::Reply;

std::optional<std::string> process_env(std::string_view name) {
  if (const char* value = std::getenv(std::string(name).c_str())) {
    return value;
  }
  return std::nullopt;
}

class OsService final : public larkpost::shell::Service {
 public:
  explicit OsService(std::string version)
      : page_script_(os_page_script(describe_os(std::move(version)))) {}

  std::string_view name() const override { return "os"; }

  std::string page_script() const override { return page_script_; }

  bool handle(const AppHandle&, const CommandCall& call, const Reply& reply) override {
    if (call.command != "locale") {
      return false;
    }
    std::optional<std::string> locale = first_locale(process_env);
    reply.ok(locale ? nlohmann::json(*locale) : nlohmann::json(nullptr));
    return true;
  }

 private:
  const std::string page_script_;
};

}  // namespace

std::unique_ptr<larkpost::shell::Service> make_os_service(std::string version) {
  return std::make_unique<OsService>(std::move(version));
}

std::unique_ptr<larkpost::shell::Service> make_os_service() {
  return make_os_service(
      render_version(detect_distro_version(shell::executable_search_path(), "/")));
}

}  // namespace larkpost::services::os
