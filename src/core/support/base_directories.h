#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/support/environment.h"

namespace larkpost::support {

// The user's directories after the XDG Base Directory rules. A variable counts only when it
// holds an absolute path: an unset, empty or relative value is ignored, as the rules say, and the
// default under the home directory applies. HOME counts likewise only when absolute. Paths are
// joined with "/" as text, so a page that asks for one sees the variables' values as they are.

// HOME, when absolute.
[[nodiscard]] std::optional<std::string> home_directory(const EnvLookup& env);

// `env` with HOME, when it is not absolute, taken from the password database's entry of this
// process's user: for the callers that must find the user's directories, where a page or a
// setting does not depend on what HOME says (the web view's data, the update's work directory).
[[nodiscard]] EnvLookup with_account_home(EnvLookup env);

enum class UserDirectory : std::uint8_t {
  cache,   // XDG_CACHE_HOME, else HOME/.cache
  config,  // XDG_CONFIG_HOME, else HOME/.config
  data,    // XDG_DATA_HOME, else HOME/.local/share
  state,   // XDG_STATE_HOME, else HOME/.local/state
};

// The user's `directory`; nothing when neither its variable nor HOME is absolute.
[[nodiscard]] std::optional<std::string> user_directory(UserDirectory directory,
                                                        const EnvLookup& env);

// XDG_RUNTIME_DIR, when absolute; it has no default.
[[nodiscard]] std::optional<std::string> runtime_directory(const EnvLookup& env);

}  // namespace larkpost::support
