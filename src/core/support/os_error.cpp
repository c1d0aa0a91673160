#include "core/support/os_error.h"

#include <string.h>

namespace larkpost::support {

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r: returns either the static text or the buffer.
  return strerror_r(error_number, buffer, sizeof buffer);
}

std::string path_error_text(std::string_view what, const std::filesystem::path& path,
                            int error_number) {
  return std::string(what) + " " + path.string() + ": " + os_error_text(error_number);
}

}  // namespace larkpost::support
