/*
 * Answers a fixed package kind, with no check at run time.
 */
#include "services/app/bundle_type.h"

namespace larkpost::shell {

std::string bundle_type() {
  return "deb";
}

}  // namespace larkpost::shell
