#pragma once

#include <optional>

#include "core/instance/name_claim.h"
#include "core/support/process_start.h"

namespace larkpost::startup {

// What the process that starts hands the program library once it owns the single-instance
// name: the name, and the sandbox's namespace test, which it started before the library loaded.
struct OwnerStart {
  instance::ClaimedName claimed;
  std::optional<support::HelperRun> sandbox_probe;
};

}  // namespace larkpost::startup

// The program library's one exported function: the rest of the program, which the process
// that starts runs once it owns the single-instance name. It takes over `start` and never
// returns; start-up failures exit with status 101.
extern "C" [[noreturn]] void larkpost_run_owner(int argc, char** argv,
                                                larkpost::startup::OwnerStart* start);

namespace larkpost::startup {

using OwnerEntry = decltype(&larkpost_run_owner);
inline constexpr const char* kOwnerEntrySymbol = "larkpost_run_owner";

}  // namespace larkpost::startup
