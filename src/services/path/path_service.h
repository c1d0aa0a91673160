#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "core/runtime/service.h"
#include "services/path/base_directory.h"

namespace larkpost::services::path {

// What the path service reads of the process: environment variables for the base directories,
// and the working directory that "resolve" starts from.
struct PathEnvironment {
  support::EnvLookup env;
  std::function<std::expected<std::string, std::string>()> working_directory;
};

// The process's own environment and working directory, read afresh on every call.
[[nodiscard]] PathEnvironment process_path_environment();

// The "path" service: "basename", "dirname", "extname", "is_absolute", "join", "normalize",
// "resolve" and "resolve_directory" on POSIX paths, computed without touching the file system.
[[nodiscard]] std::unique_ptr<runtime::Service> make_path_service(PathEnvironment environment);

}  // namespace larkpost::services::path
