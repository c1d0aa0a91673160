/*
 * Returns the table already registered as application state, or registers a new one that later
 * callers will get.
 */
#include "services/resources/shared_resources.h"

namespace larkpost::shell {

std::shared_ptr<ResourceTable> shared_resources(const AppHandle& app) {
  if (auto table = app.state<ResourceTable>()) {
    return table;
  }
  auto table = std::make_shared<ResourceTable>();
  app.manage(table);
  return table;
}

}  // namespace larkpost::shell
