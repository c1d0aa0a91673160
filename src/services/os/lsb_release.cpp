#include "services/os/lsb_release.h"

#include <utility>

#include "core/support/program_lookup.h"
#include "core/support/utf8.h"

namespace larkpost::services::os {

LsbReleaseRun::LsbReleaseRun(support::HelperRun run) : run_(std::move(run)) {}

std::optional<LsbReleaseRun> LsbReleaseRun::start(std::string_view path_env) {
  std::optional<std::string> path = support::find_program("lsb_release", path_env);
  if (!path) {
    return std::nullopt;
  }
  // The argument list includes the program's own name as its first entry.
  std::optional<support::HelperRun> run =
      support::HelperRun::start(*path, {"lsb_release", "-a"}, support::KeptStream::standard_output);
  if (!run) {
    return std::nullopt;
  }
  return LsbReleaseRun(std::move(*run));
}

std::string LsbReleaseRun::finish() {
  return support::to_well_formed_utf8(run_.finish().output);
}

}  // namespace larkpost::services::os
