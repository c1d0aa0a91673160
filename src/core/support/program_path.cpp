#include "core/support/program_path.h"

#include <errno.h>

#include <filesystem>
#include <system_error>

namespace larkpost::support {

std::expected<std::string, std::string> running_executable_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::unexpected(error.message());
  }
  return path.string();
}

std::string running_executable_name() {
  auto path = running_executable_path();
  if (!path) {
    return program_invocation_short_name;
  }
  return std::filesystem::path(*path).filename().string();
}

}  // namespace larkpost::support
