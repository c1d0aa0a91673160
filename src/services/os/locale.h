#pragma once

#include <optional>
#include <string>

#include "core/support/environment.h"

namespace larkpost::services::os {

// The answer of the os service's "locale": the first language tag named by LANGUAGE (each
// ":"-separated part), LC_ALL, LC_MESSAGES and LANG, in that order, skipping variables that are
// unset or empty. A value is converted by cutting it at the first "." or "@" and turning "_" into
// "-" ("sr_RS@latin" → "sr-RS"); an empty LANGUAGE part gives "", which counts. nullopt when no
// variable names one. Reads only through `env`; any thread may call it.
[[nodiscard]] std::optional<std::string> first_locale(const support::EnvLookup& env);

}  // namespace larkpost::services::os
