// A later launch with nothing in front of the guard: no GTK, no context thread, no status-area
// icon. Timed beside the real program, it shows how much of a second launch is the guard itself.
#include "instance/forwarded_command_line.h"
#include "instance/single_instance_guard.h"
#include "support/fake_runtime.h"

int main(int argc, char** argv) {
  larkpost::testing::FakeApp app;
  app.runtime->ctx.config.identifier = "com.brisklane.larkpost";
  auto guard = larkpost::instance::make_single_instance_guard(
      [](const auto&, const auto&, const auto&) {}, larkpost::instance::command_line(argc, argv));
  (void)guard->initialise(app.handle, nullptr);
  // Reached only when the guard did not hand over.
  return 3;
}
