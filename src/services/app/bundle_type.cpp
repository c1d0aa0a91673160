#include "services/app/bundle_type.h"

#include "core/update/package_kind.h"

namespace larkpost::services::app {

// The updater reads the same marker to choose its package, so the answer pages get and the
// update that is installed never disagree.
std::string bundle_type() {
  return std::string(update::package_kind_name(update::current_package_kind()));
}

}  // namespace larkpost::services::app
