#pragma once

#include <expected>
#include <span>
#include <string>
#include <vector>

#include "core/update/install/release_check.h"
#include "core/update/package_kind.h"

namespace larkpost::update::install {

// The privileged step: the small program that pkexec or sudo runs as root to install a deb or rpm
// update. The user's side has checked the package already, but any process of the user can change
// the file it wrote while the password prompt is open, so the step reads the file once, checks
// what it read against the built-in key and the release claim (check_release), writes it into a
// directory only root can enter and hands the package tool that copy.

// Where the step is installed.
inline constexpr std::string_view kPrivilegedStep = "/usr/lib/larkpost-desktop/install-update";

// Its command line after the program name: "deb" or "rpm", the claimed version, file name and
// signature, and the package file.
struct PrivilegedRequest {
  PackageKind kind = PackageKind::deb;
  ReleaseClaim claim;
  std::string package_file;
};

[[nodiscard]] std::vector<std::string> privileged_arguments(const PrivilegedRequest& request);
// Fails with the usage text.
[[nodiscard]] std::expected<PrivilegedRequest, std::string> read_privileged_arguments(
    std::span<const std::string> arguments);

// What the step takes from the system it runs on.
struct PrivilegedSetting {
  std::string work_location;  // where the root-only work directory is made
  std::string dpkg;           // the package tools, by absolute path
  std::string rpm;
  std::string pubkey;             // the built-in update key
  std::string installed_version;  // the step's own version, which is the installed program's
};

// The step's exit statuses. pkexec and sudo pass them on; pkexec's own failures are 126 and 127.
inline constexpr int kStepInstalled = 0;
inline constexpr int kStepToolFailed = 1;
inline constexpr int kStepUsage = 2;
inline constexpr int kStepRefused = 3;

struct PrivilegedOutcome {
  int status = kStepInstalled;
  std::string message;  // for kStepRefused and kStepUsage, one line for standard error
};

// Runs the step: reads the package file (a regular file, not followed when it is a symbolic link,
// at most kMaxPackageSize bytes), checks it (refused: the check's message), writes it into a
// new work directory in `setting.work_location` and runs "dpkg" "--refuse-downgrade" "-i" or "rpm"
// "-U" on that copy with this process's standard streams. The work directory is removed
// afterwards.
[[nodiscard]] PrivilegedOutcome run_privileged_install(const PrivilegedRequest& request,
                                                       const PrivilegedSetting& setting);

}  // namespace larkpost::update::install
