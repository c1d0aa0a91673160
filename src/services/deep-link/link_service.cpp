#include "services/deep-link/link_service.h"

#include <glib.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/url/url.h"
#include "services/deep-link/link_settings.h"

namespace larkpost::services::deep_link {

namespace {

// The link the process was started with, set once while the service is initialised.
struct CurrentLink {
  // get_current holds this while it copies the link. The write in initialise needs no lock,
  // because the object is not shared until app.manage.
  std::mutex mutex;
  std::optional<url::Url> link;
};

// A link is the only argument after the program path. An argument that is not valid UTF-8 is
// never a link: read leniently it would turn into a different URL than the one given.
std::optional<url::Url> launch_link(const std::vector<std::string>& command_line,
                                    const std::vector<std::string>& schemes) {
  if (command_line.size() != 2) {
    return std::nullopt;
  }
  const std::string& argument = command_line[1];
  if (!g_utf8_validate(argument.data(), static_cast<gssize>(argument.size()), nullptr)) {
    return std::nullopt;
  }
  auto parsed = url::parse(argument);
  if (!parsed || std::ranges::find(schemes, parsed->scheme()) == schemes.end()) {
    return std::nullopt;
  }
  return std::move(*parsed);
}

void get_current(const runtime::AppHandle& app, const runtime::CommandCall&,
                 const runtime::Reply& reply) {
  std::optional<url::Url> link;
  if (const auto current = app.state<CurrentLink>()) {
    std::lock_guard lock(current->mutex);
    link = current->link;
  }
  reply.ok(link ? nlohmann::json::array({link->href()}) : nlohmann::json());
}

const std::vector<runtime::Command> kCommands = {
    {"get_current", runtime::Callers::main_window, get_current},
};

class LinkService final : public runtime::Service {
 public:
  LinkService(std::vector<std::string> command_line, EventEmitter emit)
      : command_line_(std::move(command_line)), emit_(std::move(emit)) {}

  std::string_view name() const override { return "deep-link"; }
  std::span<const runtime::Command> commands() const override { return kCommands; }

  std::expected<void, std::string> initialise(const runtime::AppHandle& app,
                                              const nlohmann::json* section) override {
    const auto schemes = link_schemes(section);
    if (!schemes) {
      return std::unexpected(schemes.error());
    }
    auto current = std::make_shared<CurrentLink>();
    current->link = launch_link(command_line_, *schemes);
    if (current->link) {
      emit_(app, "deep-link://new-url", nlohmann::json::array({current->link->href()}));
    }
    app.manage(std::move(current));
    return {};
  }

 private:
  std::vector<std::string> command_line_;
  EventEmitter emit_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_link_service(std::vector<std::string> command_line,
                                                    EventEmitter emit) {
  return std::make_unique<LinkService>(std::move(command_line), std::move(emit));
}

}  // namespace larkpost::services::deep_link
