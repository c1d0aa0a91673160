#include "services/os/os_service.h"

#include <utility>
#include <vector>

#include "core/support/environment.h"
#include "core/support/program_lookup.h"
#include "services/os/distro_detection.h"
#include "services/os/locale.h"
#include "services/os/lsb_release.h"
#include "services/os/os_description.h"

namespace larkpost::services::os {

namespace {

void locale(const runtime::AppHandle&, const runtime::CommandCall&, const runtime::Reply& reply) {
  std::optional<std::string> locale = first_locale(support::process_environment());
  reply.ok(locale ? nlohmann::json(*locale) : nlohmann::json(nullptr));
}

// Pages are granted the whole system-information set; on this platform only "locale" is handled.
const std::vector<runtime::Command> kCommands = {
    {"arch", runtime::Callers::main_window, nullptr},
    {"exe_extension", runtime::Callers::main_window, nullptr},
    {"family", runtime::Callers::main_window, nullptr},
    {"locale", runtime::Callers::main_window, locale},
    {"os_type", runtime::Callers::main_window, nullptr},
    {"platform", runtime::Callers::main_window, nullptr},
    {"version", runtime::Callers::main_window, nullptr},
};

class OsService final : public runtime::Service {
 public:
  explicit OsService(std::string version)
      : page_script_(os_page_script(describe_os(std::move(version)))) {}

  // The version is read from the release files under "/" unless `lsb_release` names it.
  explicit OsService(std::optional<LsbReleaseRun> lsb_release)
      : lsb_release_(std::move(lsb_release)) {}

  std::string_view name() const override { return "os"; }
  std::span<const runtime::Command> commands() const override { return kCommands; }

  // Start-up waits here for lsb_release, so the description is complete before the main window,
  // the only reader of the page script, exists.
  std::expected<void, std::string> initialise(const runtime::AppHandle&,
                                              const nlohmann::json*) override {
    if (page_script_.empty()) {
      std::optional<std::string> output;
      if (lsb_release_) {
        output = lsb_release_->finish();
        lsb_release_.reset();
      }
      page_script_ = os_page_script(describe_os(render_version(distro_version(output, "/"))));
    }
    return {};
  }

  std::string page_script() const override { return page_script_; }

 private:
  std::optional<LsbReleaseRun> lsb_release_;
  std::string page_script_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_os_service(std::string version) {
  return std::make_unique<OsService>(std::move(version));
}

std::unique_ptr<runtime::Service> make_os_service() {
  return std::make_unique<OsService>(LsbReleaseRun::start(support::executable_search_path()));
}

}  // namespace larkpost::services::os
