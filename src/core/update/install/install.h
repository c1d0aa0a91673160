#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "core/update/install/file_calls.h"
#include "core/update/install/privileged_install.h"
#include "core/update/install/release_check.h"
#include "core/update/package_kind.h"
#include "core/update/update_error.h"

namespace larkpost::update {
struct AvailableUpdate;
}  // namespace larkpost::update

namespace larkpost::update::install {

// Everything installation takes from outside the process. The program builds it with
// process_install_environment(); tests build their own.
//
// There is no terminal setting: the last-resort "sudo" inherits this process's standard streams
// and session, so it is attached to the controlling terminal exactly when the process has one.
struct InstallEnvironment {
  // PATH, used to find zenity and kdialog. Absent: the system's default path.
  std::optional<std::string> path;
  // What runs as root, by absolute path: pkexec and sudo, and the privileged step they run.
  std::string pkexec = "/usr/bin/pkexec";
  std::string sudo = "/usr/bin/sudo";
  std::string privileged_step = std::string(kPrivilegedStep);
  std::optional<std::string> tmpdir;
  // The user's cache directory (support::user_directory), where it is known.
  std::optional<std::string> cache_directory;
  // The program file an update replaces (APPIMAGE, else the running executable).
  std::string installed_program;
  // How the AppImage replacement writes and moves files; only it uses them.
  FileCalls files;
};

// Reads PATH and TMPDIR from the process environment, and the user's cache directory from
// XDG_CACHE_HOME and HOME (with the password database's home where HOME is not absolute), and names
// pkexec, sudo and the privileged step where the system has them (system_file()). Call it where
// reading the environment cannot race with a change to it.
[[nodiscard]] InstallEnvironment process_install_environment(std::string installed_program);

// Installs a verified package the way the package kind this copy was built for asks: deb and rpm
// with the package tool, every other kind (appimage, and msi, nsis and unknown too) by replacing
// the installed program. Blocks the calling thread until the package tools and password prompts
// have finished; call it from a worker thread, never from the GTK main thread.
//
// deb and rpm: the package must carry the format's signature bytes ("invalid updater binary
// format" before anything is created or run); it is written to "package.deb"/"package.rpm" in a
// private work directory and handed, with `claim`, to the privileged step (privileged_install.h),
// which installs its own copy with "dpkg" "--refuse-downgrade" "-i" / "rpm" "-U": through pkexec,
// then sudo with a password from zenity or kdialog, then sudo on the terminal ("Failed to install
// package"). A step that refuses the package ends the chain with its message. No usable temporary
// location: "failed to create temporary directory".
//
// Every other kind: the new program is written completely into a work directory on the installed
// program's file system ("temp directory is not on the same mount point as the AppImage" when
// there is none), from the first regular "*.AppImage" entry when the package is a gzip-compressed
// tar ("binary for the current target not found in the archive" without one; its mode bits at
// most rwxr-xr-x), else from the package bytes with the old permission bits. It must be an ELF
// executable ("the update is not an ELF executable"), and an AppImage where the installed program
// is one ("the update is not an AppImage"). Only once it is on disk does it take the installed
// program's place, in one step that leaves the previous program in the work directory as the
// backup. So the program path names a complete program, old or new, at every moment, even when
// the process is killed or the power fails mid-install. A failure before that step leaves the
// program untouched; one after it (the directory's entries cannot be made durable) puts the backup
// back, and if even that fails, the error ends with "; the previous program is kept at <path>"
// and that file is left on disk.
//
// The work directory is removed whatever the outcome, except in that last case. Other failures
// carry the operating system's message, e.g. "No such file or directory".
[[nodiscard]] std::expected<void, std::string> install_update(
    PackageKind kind, const ReleaseClaim& claim, std::span<const std::byte> package,
    const InstallEnvironment& environment);

// What the updater service calls: check_release() of the update against its running version and
// key, before anything is written or anyone is asked for a password, then install_update of the
// update's package kind, for its installed program, with process_install_environment(); the
// error is the check's or the procedure's message.
[[nodiscard]] std::expected<void, UpdateError> install_update(const AvailableUpdate& update,
                                                              std::span<const std::byte> package);

}  // namespace larkpost::update::install
