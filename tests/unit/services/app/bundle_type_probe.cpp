// Prints what "app|bundle_type" answers in this executable, for the test that patches its marker.
#include <cstdio>

#include "services/app/bundle_type.h"

int main() {
  std::puts(larkpost::services::app::bundle_type().c_str());
  return 0;
}
