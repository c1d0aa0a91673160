#pragma once

#include <string>
#include <vector>

#include "core/support/environment.h"

namespace larkpost::support {

// The locales the user's environment names, most preferred first: each ":"-separated part of
// LANGUAGE, then LC_ALL, LC_MESSAGES and LANG, skipping variables that are unset or empty. Each
// value is cut at its first "." or "@" ("de_AT.UTF-8" → "de_AT", "sr_RS@latin" → "sr_RS"). An
// empty part of LANGUAGE gives "", and repeats are kept: callers decide what those mean. Reads
// only through `env`; any thread may call it.
[[nodiscard]] std::vector<std::string> locale_names(const EnvLookup& env);

}  // namespace larkpost::support
