#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

#include "core/runtime/app_handle.h"
#include "core/runtime/service.h"

namespace larkpost::runtime {

// Objects the application keeps for pages between calls, under integer handles ("rid"s). Held
// as application state; any thread may use it.
class ResourceTable {
 public:
  using Id = std::uint32_t;

  // Keeps `resource` and returns its new handle. Handles start at 1 and are never reused.
  template <class T>
  Id add(std::shared_ptr<T> resource) {
    return add_entry(typeid(T), std::move(resource));
  }

  // The resource under `id`, when the table holds one of type T there; otherwise "The resource
  // id {} is invalid.".
  template <class T>
  [[nodiscard]] std::expected<std::shared_ptr<T>, std::string> get(std::uint64_t id) const {
    auto entry = find_entry(id, typeid(T));
    if (!entry) {
      return std::unexpected(entry.error());
    }
    return std::static_pointer_cast<T>(*entry);
  }

  // Drops the resource under `id`; "The resource id {} is invalid." when there is none.
  [[nodiscard]] std::expected<void, std::string> close(std::uint64_t id);

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> value;
  };

  Id add_entry(std::type_index type, std::shared_ptr<void> value);
  [[nodiscard]] std::expected<std::shared_ptr<void>, std::string> find_entry(
      std::uint64_t id, std::type_index type) const;

  mutable std::mutex mutex_;
  std::map<Id, Entry> entries_;
  Id next_id_ = 1;
};

// The application's resource table, created on first use and kept as application state. Call from
// service initialisation (on the main thread), so that two services never create it at the same
// time.
std::shared_ptr<ResourceTable> shared_resources(const AppHandle& app);

// A service whose commands use the application's resource table, which it takes when it is
// initialised.
class ResourceTableService : public Service {
 public:
  std::expected<void, std::string> initialise(const AppHandle& app,
                                              const nlohmann::json*) override {
    resources_ = shared_resources(app);
    return {};
  }

 protected:
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace larkpost::runtime
