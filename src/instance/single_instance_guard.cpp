/*
 * Lets one process hold a D-Bus name on the session bus and sends the command line of a later
 * launch to the holder. The service claims the name in initialise; when it is already taken, the
 * arguments and working directory are forwarded and the process ends early. The resulting state is
 * handed to the application, and on_exit fetches it again to give the name back.
 */
#include "instance/single_instance_guard.h"

#include <cstdlib>
#include <utility>

#include "instance/bus_names.h"
#include "instance/forward_call.h"
#include "instance/forwarded_command_line.h"
#include "instance/owner_connection.h"
#include "instance/session_address.h"

namespace larkpost::instance {

namespace {

// Kept by the application for its life. `connection` is null when the process runs unguarded;
// the bus name is kept either way.
struct SingleInstanceState {
  std::unique_ptr<OwnerConnection> connection;
  std::string bus_name;
};

class SingleInstanceGuard final : public shell::Service {
 public:
  SingleInstanceGuard(SecondInstanceHandler handler, std::vector<std::string> command_line)
      : handler_(std::move(handler)), command_line_(std::move(command_line)) {}

  std::string_view name() const override { return "single-instance"; }

  std::expected<void, std::string> initialise(const shell::AppHandle& app,
                                              const nlohmann::json*) override {
    const BusNames names = bus_names_for(app.config().identifier);
    auto state = std::make_shared<SingleInstanceState>();
    state->bus_name = names.bus_name;
    const auto address = session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                             std::getenv("XDG_RUNTIME_DIR"));
    if (address) {
      auto owner = OwnerConnection::claim(
          *address, names,
          [handler = handler_, app](std::vector<std::string> argv, std::string cwd) {
            handler(app, argv, cwd);
          });
      if (owner) {
        state->connection = std::move(*owner);
      } else if (owner.error() == ClaimFailure::name_taken) {
        // Forwarding has to come before the early exit. Any other claim failure skips this branch
        // and leaves `connection` null, so the application starts unguarded.
        forward_command_line(*address, names, forwarded_arguments(command_line_),
                             forwarded_working_directory());
        app.exit_early(0);
      }
    }
    app.manage(std::move(state));
    return {};
  }

  void on_exit(const shell::AppHandle& app) override {
    const auto state = app.state<SingleInstanceState>();
    if (state == nullptr || state->connection == nullptr) {
      return;
    }
    // The name is released through the connection, so this must come before the reset.
    state->connection->release_name(state->bus_name);
    // Stopping the bus thread also drops the receiver's handle on the application.
    state->connection.reset();
  }

 private:
  SecondInstanceHandler handler_;
  std::vector<std::string> command_line_;
};

}  // namespace

std::unique_ptr<shell::Service> make_single_instance_guard(SecondInstanceHandler handler,
                                                           std::vector<std::string> command_line) {
  return std::make_unique<SingleInstanceGuard>(std::move(handler), std::move(command_line));
}

}  // namespace larkpost::instance
