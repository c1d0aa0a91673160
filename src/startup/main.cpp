// The process that starts. It runs on GLib and GIO alone: a later launch hands its command line to
// the running instance and ends here without loading the window toolkit, and only the owner of the
// single-instance name starts the sandbox's namespace test and opens the program library, which
// holds the rest of the program.
#include "core/instance/forwarded_command_line.h"
#include "core/instance/name_claim.h"
#include "core/sandbox/sandbox_probe.h"
#include "core/support/program_path.h"
#include "core/update/certificate_paths.h"
#include "core/window/dmabuf_renderer.h"
#include "startup/application_id.h"
#include "startup/fatal.h"
#include "startup/program_library.h"

int main(int argc, char** argv) {
  // These write the environment, so they come before the bus connection starts GDBus's worker
  // thread.
  larkpost::update::ensure_trusted_certificate_paths();
  larkpost::window::disable_dmabuf_renderer_for_nvidia();

  auto claimed = larkpost::instance::claim_or_hand_over(
      larkpost::startup::kApplicationIdentifier, larkpost::instance::command_line(argc, argv));
  if (!claimed) {
    return 0;
  }

  // The sandbox's namespace test runs while the program library loads: the first web process
  // waits for its outcome, and the test takes as long as a few milliseconds of that loading.
  larkpost::startup::OwnerStart start{
      std::move(*claimed), larkpost::sandbox::start_sandbox_probe(
                               larkpost::sandbox::namespace_test_bubblewrap(),
                               larkpost::sandbox::namespace_test_arguments("/bin/true"))};

  // An unreadable path leaves the candidates relative to the working directory; the error then
  // names where the library was looked for.
  const auto program = larkpost::support::running_executable_path().value_or("");
  auto run_owner = larkpost::startup::open_program_library(
      larkpost::startup::program_library_candidates(program));
  if (!run_owner) {
    larkpost::startup::fatal(run_owner.error());
  }
  (*run_owner)(argc, argv, &start);
}
