#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace larkpost::support {

// Reads one environment variable; nothing when it is unset. Logic takes its environment through
// this, so that tests hand it a table of values.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// This process's environment. Any thread may call what it returns.
[[nodiscard]] EnvLookup process_environment();

}  // namespace larkpost::support
