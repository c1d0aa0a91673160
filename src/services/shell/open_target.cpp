/*
 * Checks a target against the open scope, then starts one launcher for it: the named program
 * alone, or the first table entry that will start.
 */
#include "services/shell/open_target.h"

#include <array>
#include <vector>

#include "core/support/process_start.h"
#include "services/shell/open_scope.h"

namespace larkpost::services::shell {

namespace {

struct Launcher {
  std::string_view program;
  // True for gio, which is run as "gio open <target>"; the others take the target as their only
  // argument.
  bool takes_open_verb;
  bool only_under_wsl;
};

constexpr std::array<Launcher, 5> kLaunchers{{
    {"wslview", false, true},
    {"xdg-open", false, false},
    {"gio", true, false},
    {"gnome-open", false, false},
    {"kde-open", false, false},
}};

}  // namespace

std::expected<void, std::string> open_target(std::string_view target,
                                             const std::optional<std::string>& program,
                                             const OpenEnvironment& env) {
  if (auto in_scope = check_open_scope(target); !in_scope) {
    return in_scope;
  }
  if (program) {
    const std::string args[] = {std::string(target)};
    return support::start_detached(*program, args, env.path_env);
  }
  // Starts out as success, but the entries not bound to WSL overwrite it, so the return after the
  // loop carries a real failure.
  std::expected<void, std::string> last_attempt;
  for (const Launcher& launcher : kLaunchers) {
    // The flag is tested first, so env.under_wsl is called only for the wslview entry.
    if (launcher.only_under_wsl && !env.under_wsl()) {
      continue;
    }
    std::vector<std::string> args;
    if (launcher.takes_open_verb) {
      args.emplace_back("open");
    }
    args.emplace_back(target);
    last_attempt = support::start_detached(launcher.program, args, env.path_env);
    if (last_attempt) {
      return last_attempt;
    }
  }
  return last_attempt;
}

}  // namespace larkpost::services::shell
