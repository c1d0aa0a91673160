#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/runtime/service.h"

namespace larkpost::runtime {

// The registered services in registration order; never two of one name.
class ServiceList {
 public:
  // Appends `service`; a service already registered under its name is removed first.
  void add(std::unique_ptr<Service> service);

  // Initialises every service in order with its section of `plugins`. Stops at the first failure,
  // whose text names the section as "plugins.<name>".
  [[nodiscard]] std::expected<void, std::string> initialise_all(const AppHandle& app,
                                                                const nlohmann::json& plugins);

  void notify_exit(const AppHandle& app);

  // The service registered under `name`, or null.
  [[nodiscard]] Service* find(std::string_view name) const;

  [[nodiscard]] const std::vector<std::unique_ptr<Service>>& services() const { return services_; }

 private:
  std::vector<std::unique_ptr<Service>> services_;
};

}  // namespace larkpost::runtime
