#pragma once

#include <cstddef>
#include <filesystem>

namespace larkpost::support {

// How many child processes of this process are still running, ended ones that no one has waited
// for yet left out, as `proc` (the proc file system's mount, "/proc") lists them in the
// "children" file of each of its "self/task" threads. None when the kernel keeps no such lists.
[[nodiscard]] std::size_t running_child_processes(const std::filesystem::path& proc);

}  // namespace larkpost::support
