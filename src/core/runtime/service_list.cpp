#include "core/runtime/service_list.h"

#include <algorithm>

namespace larkpost::runtime {

void ServiceList::add(std::unique_ptr<Service> service) {
  // Erasing first destroys the earlier service of that name, so pointers that find gave out for it
  // dangle. `service` must not be null, since its name is read here.
  std::erase_if(services_, [&](const auto& s) { return s->name() == service->name(); });
  services_.push_back(std::move(service));
}

std::expected<void, std::string> ServiceList::initialise_all(const AppHandle& app,
                                                             const nlohmann::json& plugins) {
  for (const auto& service : services_) {
    const std::string name(service->name());
    const auto found = plugins.find(name);
    // A service without a section is still initialised, with a null pointer.
    const nlohmann::json* section = found == plugins.end() ? nullptr : &*found;
    // Services initialised before the failing one stay as they are.
    if (auto done = service->initialise(app, section); !done) {
      return std::unexpected("plugins." + name + ": " + done.error());
    }
  }
  return {};
}

Service* ServiceList::find(std::string_view name) const {
  auto found = std::find_if(services_.begin(), services_.end(),
                            [&](const auto& s) { return s->name() == name; });
  return found == services_.end() ? nullptr : found->get();
}

void ServiceList::notify_exit(const AppHandle& app) {
  for (const auto& service : services_) {
    service->on_exit(app);
  }
}

}  // namespace larkpost::runtime
