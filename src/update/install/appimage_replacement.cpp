/*
 * Swaps the installed program for a new package by renaming the old one into a work directory and
 * writing the new one at the freed path. The package is either a gzip archive that holds the
 * program or the program itself. Once the old program has been moved, a failed replacement goes
 * through the restore step, which tries to put it back.
 */
#include "update/install/appimage_replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "update/install/appimage_archive.h"
#include "update/install/os_error.h"
#include "update/install/work_directory.h"

namespace larkpost::update::install {
namespace {

constexpr std::string_view kGzipSignature = "\x1F\x8B\x08";

bool is_gzip(std::span<const std::byte> package) {
  // An empty package, or one shorter than the three signature bytes, counts as not gzip.
  return std::string_view(reinterpret_cast<const char*>(package.data()), package.size())
      .starts_with(kGzipSignature);
}

// Writes the package bytes as a new file at `path` and gives it `mode`.
std::expected<void, std::string> write_program(const std::string& path,
                                               std::span<const std::byte> package, mode_t mode) {
  // O_EXCL fails if anything is at the path, so the old program must be moved away first. The file
  // gets its final mode only after its content is complete.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(os_error(errno));
  }
  std::expected<void, std::string> result;
  std::span<const std::byte> rest = package;
  while (!rest.empty() && result) {
    const ssize_t written = write(fd, rest.data(), rest.size());
    if (written >= 0) {
      // A write may take only part of the data: if 4 of 10 bytes go out, the next turn starts at
      // the fifth. After EINTR the same bytes are tried again.
      rest = rest.subspan(static_cast<std::size_t>(written));
    } else if (errno != EINTR) {
      result = std::unexpected(os_error(errno));
    }
  }
  // fchmod sets the exact mode, whereas a mode given to open is reduced by the umask.
  if (result && fchmod(fd, mode) != 0) {
    result = std::unexpected(os_error(errno));
  }
  // The descriptor is closed after a failure too, but a close error is reported only when no
  // earlier one is recorded.
  if (close(fd) != 0 && result) {
    result = std::unexpected(os_error(errno));
  }
  return result;
}

// Puts the backup back after a failed replacement and returns `failure`. When even that rename
// fails the work directory, which holds the only copy of the user's program, is kept and the
// message says where the program is.
std::unexpected<std::string> restore_backup(WorkDirectory& work, const std::string& backup,
                                            const InstallEnvironment& environment,
                                            std::string failure) {
  // Renaming onto the installed path also replaces any partial file the failed write left there.
  if (environment.rename_path(backup.c_str(), environment.installed_program.c_str()) != 0) {
    work.keep();
    return std::unexpected(os_error(errno) + "; the previous program is kept at " + backup);
  }
  return std::unexpected(std::move(failure));
}

// Replaces the program using a work directory on its file system.
std::expected<void, std::string> replace_from(WorkDirectory& work,
                                              std::span<const std::byte> package,
                                              const InstallEnvironment& environment) {
  const std::string& program = environment.installed_program;
  if (chmod(work.path().c_str(), 0700) != 0) {
    return std::unexpected(os_error(errno));
  }
  struct stat program_status {};
  // The mode must be read before the rename below, which leaves nothing at this path.
  if (stat(program.c_str(), &program_status) != 0) {
    return std::unexpected(os_error(errno));
  }
  const std::string backup = work.file("current_app.AppImage");
  // If this rename fails, the program is still in place and a plain error is enough; later
  // failures need restore_backup.
  if (environment.rename_path(program.c_str(), backup.c_str()) != 0) {
    return std::unexpected(os_error(errno));
  }

  if (is_gzip(package)) {
    const auto extraction = extract_appimage_entry(package, program);
    if (!extraction) {
      return restore_backup(work, backup, environment, extraction.error());
    }
    if (*extraction == ArchiveExtraction::no_appimage_entry) {
      return restore_backup(work, backup, environment,
                            "binary for the current target not found in the archive");
    }
    return {};
  }

  // The mask drops the file-type bits and keeps the old program's permissions: 0100755 becomes
  // 0755.
  if (auto written = write_program(program, package, program_status.st_mode & 07777); !written) {
    return restore_backup(work, backup, environment, written.error());
  }
  return {};
}

}  // namespace

std::expected<void, std::string> replace_appimage(std::span<const std::byte> package,
                                                  const InstallEnvironment& environment) {
  struct stat program_status {};
  if (stat(environment.installed_program.c_str(), &program_status) != 0) {
    return std::unexpected(os_error(errno));
  }
  for (const std::string& location : temporary_locations(environment)) {
    auto work = WorkDirectory::create(location);
    if (!work) {
      return std::unexpected(work.error());
    }
    struct stat work_status {};
    if (stat(work->path().c_str(), &work_status) != 0) {
      return std::unexpected(os_error(errno));
    }
    // A rename cannot cross file systems, so the work directory must be on the program's device.
    if (work_status.st_dev == program_status.st_dev) {
      return replace_from(*work, package, environment);
    }
  }
  // Reached with the program untouched, when no location shares its device or the list is empty.
  return std::unexpected("temp directory is not on the same mount point as the AppImage");
}

}  // namespace larkpost::update::install
