#include "core/support/os_error.h"

#include <system_error>

namespace larkpost::services::shell {

std::string os_error_text(int error_number) {
  return std::system_category().message(error_number);
}

}  // namespace larkpost::services::shell
