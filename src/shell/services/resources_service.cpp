/*
 * Lets pages close an entry of the resource table by its id. initialise must run before handle,
 * because it fetches the table that handle uses.
 */
#include "shell/services/resources_service.h"

#include <utility>

#include "shell/services/command_table.h"
#include "shell/services/shared_resources.h"

namespace larkpost::shell {

namespace {

class ResourcesService final : public Service {
 public:
  std::string_view name() const override { return "resources"; }

  std::expected<void, std::string> initialise(const AppHandle& app,
                                              const nlohmann::json*) override {
    resources_ = shared_resources(app);
    return {};
  }

  bool handle(const AppHandle&, const CommandCall& call, const Reply& reply) override {
    if (call.command != "close") {
      return false;
    }
    // A negative or fractional rid is refused here, before it reaches the table.
    auto rid = whole_number_arg<std::uint64_t>(call, "rid");
    if (!rid) {
      reply.error(rid.error());
      // True means answered, even with an error; false would make the bridge send a second answer.
      return true;
    }
    auto closed = resources_->close(*rid);
    if (closed) {
      reply.ok(nullptr);
    } else {
      reply.error(closed.error());
    }
    return true;
  }

 private:
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace

std::unique_ptr<Service> make_resources_service() {
  return std::make_unique<ResourcesService>();
}

}  // namespace larkpost::shell
