// A later launch in miniature: runs the single-instance guard as the program's start-up does,
// with this process's own command line and environment. When the guard forwards, it ends the
// process with status 0; otherwise the probe exits with status 3.
#include <cstdlib>

#include "instance/forwarded_command_line.h"
#include "instance/single_instance_guard.h"
#include "support/fake_runtime.h"

int main(int argc, char** argv) {
  larkpost::testing::FakeApp app;
  const char* identifier = std::getenv("PROBE_IDENTIFIER");
  app.runtime->ctx.config.identifier = identifier != nullptr ? identifier : "com.example.probe";
  auto guard = larkpost::instance::make_single_instance_guard(
      [](const auto&, const auto&, const auto&) {}, larkpost::instance::command_line(argc, argv));
  if (!guard->initialise(app.handle, nullptr)) {
    return 2;
  }
  return 3;
}
