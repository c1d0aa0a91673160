#include "startup/owner_entry.h"

#include <utility>

#include "startup/startup.h"

void larkpost_run_owner(int argc, char** argv, larkpost::startup::OwnerStart* start) {
  larkpost::startup::run_application(argc, argv, std::move(*start));
}
