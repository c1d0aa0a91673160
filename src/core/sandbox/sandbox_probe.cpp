#include "core/sandbox/sandbox_probe.h"

#include <unistd.h>

#include <cstdlib>

#include "core/sandbox/sandbox_decision.h"
#include "core/support/test_events.h"

namespace larkpost::sandbox {

namespace {

constexpr std::size_t kErrorsKept = 4096;

}  // namespace

std::vector<std::string> namespace_test_arguments(const std::string& true_program) {
  return {"--unshare-pid", "--unshare-ipc", "--unshare-uts", "--unshare-net", "--ro-bind", "/", "/",
          "--proc",        "/proc",         "--dev",         "/dev",          true_program};
}

std::string namespace_test_bubblewrap() {
  if constexpr (support::kTestHooks) {
    const char* stand_in = std::getenv("LARKPOST_TEST_BWRAP");
    if (stand_in != nullptr && *stand_in != '\0') {
      return stand_in;
    }
  }
  return kBubblewrapPath;
}

std::optional<support::HelperRun> start_sandbox_probe(const std::string& bwrap,
                                                      const std::vector<std::string>& arguments) {
  if (access(bwrap.c_str(), X_OK) != 0) {
    return std::nullopt;
  }
  std::vector<std::string> argv{bwrap};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return support::HelperRun::start(bwrap, argv, support::KeptStream::standard_error, kErrorsKept);
}

}  // namespace larkpost::sandbox
