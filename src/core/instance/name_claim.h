#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/instance/owner_connection.h"

namespace larkpost::instance {

// The single-instance name as the process that starts leaves it to the rest of the program.
struct ClaimedName {
  // The owner's connection, or null when the process runs unguarded (no reachable bus, or any
  // failure other than another owner).
  std::unique_ptr<OwnerConnection> connection;
  std::string bus_name;
};

// Claims the single-instance name of `identifier` on the session bus that the environment names.
// When another process owns it, forwards `command_line` (raw, program path first) and the working
// directory to that owner, waits for its answer and returns nothing: this process is then a later
// instance and ends with status 0. GLib and GIO only.
[[nodiscard]] std::optional<ClaimedName> claim_or_hand_over(
    std::string_view identifier, const std::vector<std::string>& command_line);

}  // namespace larkpost::instance
