#include "startup/owner_entry.h"

#include <utility>

#include "startup/startup.h"

void larkpost_run_owner(int argc, char** argv, larkpost::instance::ClaimedName* claimed) {
  larkpost::startup::run_application(argc, argv, std::move(*claimed));
}
