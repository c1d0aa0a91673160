#include "services/notification/executable_name.h"

#include <errno.h>

#include <filesystem>

namespace larkpost::services::notification {

std::string executable_file_name() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    // Without /proc the name the process was started under is the best there is.
    return program_invocation_short_name;
  }
  return executable.filename().string();
}

}  // namespace larkpost::services::notification
