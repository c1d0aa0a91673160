#include "core/instance/single_instance_guard.h"

#include <utility>

namespace larkpost::instance {

namespace {

// Kept by the application for its life. `connection` is null when the process runs unguarded;
// the bus name is kept either way.
struct SingleInstanceState {
  std::unique_ptr<OwnerConnection> connection;
  std::string bus_name;
};

class SingleInstanceGuard final : public runtime::Service {
 public:
  SingleInstanceGuard(SecondInstanceHandler handler, ClaimedName claimed)
      : handler_(std::move(handler)), claimed_(std::move(claimed)) {}

  std::string_view name() const override { return "single-instance"; }

  std::expected<void, std::string> initialise(const runtime::AppHandle& app,
                                              const nlohmann::json*) override {
    auto state = std::make_shared<SingleInstanceState>();
    state->connection = std::move(claimed_.connection);
    state->bus_name = std::move(claimed_.bus_name);
    if (state->connection != nullptr) {
      state->connection->receive_with(
          [handler = handler_, app](std::vector<std::string> argv, std::string cwd) {
            handler(app, argv, cwd);
          });
    }
    app.manage(std::move(state));
    return {};
  }

  void on_exit(const runtime::AppHandle& app) override {
    const auto state = app.state<SingleInstanceState>();
    if (state == nullptr || state->connection == nullptr) {
      return;
    }
    state->connection->release_name(state->bus_name);
    // Stopping the bus thread also drops the receiver's handle on the application.
    state->connection.reset();
  }

 private:
  SecondInstanceHandler handler_;
  ClaimedName claimed_;
};

}  // namespace

std::unique_ptr<runtime::Service> make_single_instance_guard(SecondInstanceHandler handler,
                                                             ClaimedName claimed) {
  return std::make_unique<SingleInstanceGuard>(std::move(handler), std::move(claimed));
}

}  // namespace larkpost::instance
