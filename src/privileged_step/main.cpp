// The privileged install step (core/update/install/privileged_install.h): installed as
// /usr/lib/larkpost-desktop/install-update and run as root, through pkexec or sudo, by the
// program's update installation.

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "core/update/install/privileged_install.h"
#include "core/update/install/system_file.h"

namespace {

namespace install = larkpost::update::install;

int report(const install::PrivilegedOutcome& outcome) {
  if (!outcome.message.empty()) {
    fprintf(stderr, "%s\n", outcome.message.c_str());
  }
  return outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
  // The package tools find their helpers on a fixed search path, never on one the caller chose.
  setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const auto request = install::read_privileged_arguments(arguments);
  if (!request) {
    return report({install::kStepUsage, request.error()});
  }
  const install::PrivilegedSetting setting{
      install::system_file("/var/tmp"), install::system_file("/usr/bin/dpkg"),
      install::system_file("/usr/bin/rpm"), LARKPOST_UPDATE_PUBKEY, LARKPOST_VERSION};
  return report(install::run_privileged_install(*request, setting));
}
