#include "core/runtime/resource_table.h"

namespace larkpost::runtime {

namespace {

std::unexpected<std::string> invalid_id(std::uint64_t id) {
  return std::unexpected("The resource id " + std::to_string(id) + " is invalid.");
}

}  // namespace

ResourceTable::Id ResourceTable::add_entry(std::type_index type, std::shared_ptr<void> value) {
  std::lock_guard lock(mutex_);
  const Id id = next_id_++;
  entries_.emplace(id, Entry{type, std::move(value)});
  return id;
}

std::expected<std::shared_ptr<void>, std::string> ResourceTable::find_entry(
    std::uint64_t id, std::type_index type) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(static_cast<Id>(id));
  // Ids arrive with 64 bits but keys have 32: 4294967297 would narrow to 1 and reach another
  // resource, so an id that changes in the cast is refused.
  if (id != static_cast<Id>(id) || found == entries_.end() || found->second.type != type) {
    return invalid_id(id);
  }
  return found->second.value;
}

std::expected<void, std::string> ResourceTable::close(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  // Erasing drops only the table's reference; a caller still holding the pointer keeps the
  // resource alive.
  if (id != static_cast<Id>(id) || entries_.erase(static_cast<Id>(id)) == 0) {
    return invalid_id(id);
  }
  return {};
}

std::shared_ptr<ResourceTable> shared_resources(const AppHandle& app) {
  if (auto table = app.state<ResourceTable>()) {
    return table;
  }
  auto table = std::make_shared<ResourceTable>();
  app.manage(table);
  return table;
}

}  // namespace larkpost::runtime
