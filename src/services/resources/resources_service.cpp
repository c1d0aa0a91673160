#include "services/resources/resources_service.h"

#include <utility>
#include <vector>

#include "core/runtime/command_args.h"
#include "core/runtime/resource_table.h"

namespace larkpost::services::resources {

namespace {

class ResourcesService final : public runtime::ResourceTableService {
 public:
  ResourcesService() {
    commands_ = {
        {"close", runtime::Callers::main_window,
         [this](const runtime::AppHandle&, const runtime::CommandCall& call,
                const runtime::Reply& reply) { close(call, reply); }},
    };
  }

  std::string_view name() const override { return "resources"; }
  std::span<const runtime::Command> commands() const override { return commands_; }

 private:
  void close(const runtime::CommandCall& call, const runtime::Reply& reply) const {
    auto rid = runtime::whole_number_arg<std::uint64_t>(call, "rid");
    if (!rid) {
      reply.error(rid.error());
      return;
    }
    auto closed = resources_->close(*rid);
    if (closed) {
      reply.ok(nullptr);
    } else {
      reply.error(closed.error());
    }
  }

  std::vector<runtime::Command> commands_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_resources_service() {
  return std::make_unique<ResourcesService>();
}

}  // namespace larkpost::services::resources
