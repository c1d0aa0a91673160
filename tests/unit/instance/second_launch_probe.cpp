// A launch in miniature: claims the single-instance name or hands over as the program's first
// step does, with this process's own command line and environment. Exits with status 0 when it
// handed its command line over, and with status 3 when it would have gone on (as the owner or
// unguarded).
#include <cstdlib>

#include "core/instance/forwarded_command_line.h"
#include "core/instance/name_claim.h"

int main(int argc, char** argv) {
  const char* identifier = std::getenv("PROBE_IDENTIFIER");
  const auto claimed = larkpost::instance::claim_or_hand_over(
      identifier != nullptr ? identifier : "com.example.probe",
      larkpost::instance::command_line(argc, argv));
  return claimed ? 3 : 0;
}
