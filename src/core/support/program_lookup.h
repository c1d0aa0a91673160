#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace larkpost::services::shell {

// Finds the file that running `name` would execute, the way execvp searches: a name holding "/"
// is taken as it is; otherwise each ":"-separated entry of `path_env` is tried in order (an empty
// entry is the current directory), and the first regular file this process may execute wins.
// `path_env` is the value of PATH; nothing is read from the environment. Any thread may call it.
[[nodiscard]] std::optional<std::string> find_program(std::string_view name,
                                                      std::string_view path_env);

// The process's PATH, or the system's default search path (as execvp uses it) when PATH is unset.
[[nodiscard]] std::string executable_search_path();

}  // namespace larkpost::services::shell
