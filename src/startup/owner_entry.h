#pragma once

#include "core/instance/name_claim.h"

// The program library's one exported function: the rest of the program, which the process
// that starts runs once it owns the single-instance name. It takes over `claimed` and never
// returns; start-up failures exit with status 101.
extern "C" [[noreturn]] void larkpost_run_owner(int argc, char** argv,
                                                larkpost::instance::ClaimedName* claimed);

namespace larkpost::startup {

using OwnerEntry = decltype(&larkpost_run_owner);
inline constexpr const char* kOwnerEntrySymbol = "larkpost_run_owner";

}  // namespace larkpost::startup
