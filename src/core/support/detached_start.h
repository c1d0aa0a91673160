#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace larkpost::services::shell {

// Starts `program`, looked up on `path_env` (the value of PATH), with `args` after it, fully
// detached: no shell is involved, each argument reaches the program verbatim, the program runs in
// a session of its own with standard input, output and error on /dev/null, and it is not a child
// of this process (an intermediate process exits at once and is reaped here), so it outlives the
// application and is never waited for.
//
// Returns once the program image is running, or the operating system's error text when it could
// not be executed ("No such file or directory" for a program that is not installed, "Invalid
// argument" for an argument holding a NUL byte). The program's own exit status is never seen.
// Blocks only for the two forks; any thread may call it.
[[nodiscard]] std::expected<void, std::string> start_detached(std::string_view program,
                                                              std::span<const std::string> args,
                                                              std::string_view path_env);

}  // namespace larkpost::services::shell
