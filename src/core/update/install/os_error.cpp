#include "core/update/install/os_error.h"

#include <string.h>

namespace larkpost::update::install {

std::string os_error(int error_number) {
  char buffer[256];
  // GNU strerror_r: returns either the static text or the buffer, and is safe on worker threads.
  return strerror_r(error_number, buffer, sizeof buffer);
}

}  // namespace larkpost::update::install
