/*
 * Lets the main window close an entry of the application's shared resource table by number. The
 * table is fetched in initialise, and close dereferences it without a test, so initialise must
 * have run before the first command.
 */
#include "services/resources/resources_service.h"

#include <utility>
#include <vector>

#include "core/runtime/command_args.h"
#include "core/runtime/resource_table.h"

namespace larkpost::shell {

namespace {

class ResourcesService final : public Service {
 public:
  ResourcesService() {
    // The handler captures `this` and reads resources_ when called, so the list can be built
    // before the table is known.
    commands_ = {
        {"close", Callers::main_window,
         [this](const AppHandle&, const CommandCall& call, const Reply& reply) {
           close(call, reply);
         }},
    };
  }

  std::string_view name() const override { return "resources"; }
  std::span<const Command> commands() const override { return commands_; }

  std::expected<void, std::string> initialise(const AppHandle& app,
                                              const nlohmann::json*) override {
    resources_ = shared_resources(app);
    return {};
  }

 private:
  void close(const CommandCall& call, const Reply& reply) const {
    auto rid = whole_number_arg<std::uint64_t>(call, "rid");
    if (!rid) {
      reply.error(rid.error());
      return;
    }
    auto closed = resources_->close(*rid);
    if (closed) {
      // Success carries no value, so the page gets JSON null.
      reply.ok(nullptr);
    } else {
      reply.error(closed.error());
    }
  }

  std::vector<Command> commands_;
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace

std::unique_ptr<Service> make_resources_service() {
  return std::make_unique<ResourcesService>();
}

}  // namespace larkpost::shell
