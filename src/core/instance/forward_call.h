#pragma once

#include <string>
#include <vector>

#include "core/instance/bus_names.h"

namespace larkpost::instance {

// How long a later instance waits for the owner's reply. The owner answers as soon as its
// handler has posted its window requests, so the limit only matters when the name's owner does
// not serve the object; by then the call has been delivered, and nothing is lost by leaving.
inline constexpr int kForwardTimeoutMs = 5000;

// Opens a fresh connection to the bus at `address` and calls "ExecuteCallback" on the owner of
// `names` with `argv` and `cwd` (both valid UTF-8), waiting for the reply or an error. Every
// failure is ignored: a later instance leaves whatever the outcome.
void forward_command_line(const std::string& address, const BusNames& names,
                          const std::vector<std::string>& argv, const std::string& cwd);

}  // namespace larkpost::instance
