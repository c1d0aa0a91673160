// A later launch with nothing but the hand-over: no certificate defaults, no C++ start-up of the
// program's own. Timed beside the real program, it shows how much of a second launch is the
// hand-over itself.
#include "core/instance/forwarded_command_line.h"
#include "core/instance/name_claim.h"

int main(int argc, char** argv) {
  const auto claimed = larkpost::instance::claim_or_hand_over(
      "com.brisklane.larkpost", larkpost::instance::command_line(argc, argv));
  // Reached with a claim only when the process did not hand over.
  return claimed ? 3 : 0;
}
