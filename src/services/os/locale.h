#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace larkpost::services::os {

// Looks up an environment variable: its value, or nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The answer of the os service's "locale": the first language tag named by LANGUAGE (each
// ":"-separated part), LC_ALL, LC_MESSAGES and LANG, in that order, skipping variables that are
// unset or empty. A value is converted by cutting it at the first "." or "@" and turning "_" into
// "-" ("sr_RS@latin" → "sr-RS"); an empty LANGUAGE part gives "", which counts. nullopt when no
// variable names one. Reads only through `env`; any thread may call it.
[[nodiscard]] std::optional<std::string> first_locale(const EnvLookup& env);

}  // namespace larkpost::services::os
