#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace larkpost::support {

// Finding the file a program name runs. `path_env` is always the value of PATH to search, given
// by the caller: nothing here reads the environment except executable_search_path(). Entries are
// separated by ":" and tried in order, an empty entry meaning the current directory; the first
// regular file this process may execute wins. Any thread may call these.

// execvp's rule: a name holding "/" is the file itself, and PATH is not searched for it.
[[nodiscard]] std::optional<std::string> find_program(std::string_view name,
                                                      std::string_view path_env);

// Searches PATH's entries for every name, one holding "/" too, which is then looked for below
// each entry; find_program's search for a bare name.
[[nodiscard]] std::optional<std::string> find_in_path_entries(std::string_view name,
                                                              std::string_view path_env);

// The value of PATH to search: `path_value` (PATH's value), or the system's default search path,
// as execvp uses it, when PATH is unset.
[[nodiscard]] std::string search_path(const std::optional<std::string>& path_value);

// search_path() of this process's PATH.
[[nodiscard]] std::string executable_search_path();

}  // namespace larkpost::support
