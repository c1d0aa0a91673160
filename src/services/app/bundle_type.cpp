#include "services/app/bundle_type.h"

namespace larkpost::services::app {

std::string bundle_type() {
  return "deb";
}

}  // namespace larkpost::services::app
