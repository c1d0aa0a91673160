#pragma once

#include <filesystem>

namespace larkpost::services::shell {

// Whether the system under `root` is the Windows Subsystem for Linux: proc/sys/kernel/osrelease or
// else proc/version mentions "microsoft" in any letter case, and the process is not inside a
// container (no .dockerenv, and proc/self/cgroup does not mention "docker"). Unreadable files count
// as not mentioning the word. Reads the files on every call.
[[nodiscard]] bool detect_wsl(const std::filesystem::path& root);

// detect_wsl("/"), decided the first time it is called and kept for the rest of the process. Any
// thread may call it.
[[nodiscard]] bool running_under_wsl();

}  // namespace larkpost::services::shell
