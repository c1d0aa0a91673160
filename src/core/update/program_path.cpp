/*
 * Resolves the /proc/self/exe link, using the error_code overload so that a failure becomes a
 * returned message, not an exception.
 */
#include "core/update/program_path.h"

#include <filesystem>
#include <system_error>

namespace larkpost::update {

std::expected<std::string, std::string> running_executable_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::unexpected(error.message());
  }
  return path.string();
}

}  // namespace larkpost::update
