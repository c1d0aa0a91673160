// Prints the package kind this executable's marker names, for the marker-patching test.
#include <cstdio>
#include <string>

#include "core/update/package_kind.h"

int main() {
  const std::string name(
      larkpost::update::package_kind_name(larkpost::update::current_package_kind()));
  std::puts(name.c_str());
  return 0;
}
