/*
 * Decides at startup whether this process owns the instance name, runs unguarded or hands over and
 * leaves. The bus address is found first, since both the claim and the forwarding connect to it.
 */
#include "core/instance/name_claim.h"

#include <cstdlib>

#include "core/instance/bus_names.h"
#include "core/instance/forward_call.h"
#include "core/instance/forwarded_command_line.h"
#include "core/instance/session_address.h"

namespace larkpost::instance {

std::optional<ClaimedName> claim_or_hand_over(std::string_view identifier,
                                              const std::vector<std::string>& command_line) {
  const BusNames names = bus_names_for(identifier);
  ClaimedName claimed{.connection = nullptr, .bus_name = names.bus_name};
  const auto address =
      session_bus_address(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"));
  if (!address) {
    return claimed;
  }
  auto owner = OwnerConnection::claim(*address, names);
  if (owner) {
    claimed.connection = std::move(*owner);
  } else if (owner.error() == ClaimFailure::name_taken) {
    // Only a taken name leads here; the failed claim has already closed its own connection, so
    // forwarding opens another.
    forward_command_line(*address, names, forwarded_arguments(command_line),
                         forwarded_working_directory());
    return std::nullopt;
  }
  // After an unavailable claim the connection is still null, but the bus name is set.
  return claimed;
}

}  // namespace larkpost::instance
