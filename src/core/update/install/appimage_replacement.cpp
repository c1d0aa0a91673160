#include "core/update/install/appimage_replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "core/support/os_error.h"
#include "core/update/install/appimage_archive.h"
#include "core/update/install/work_directory.h"

namespace larkpost::update::install {
namespace {

constexpr std::string_view kGzipSignature = "\x1F\x8B\x08";
constexpr const char* kBackupName = "current_app.AppImage";
// Where the new program waits while the backup link is made, when names cannot be swapped.
constexpr const char* kAsideName = "new_app.AppImage";
// An extracted entry is never writable by others, whatever the archive says.
constexpr mode_t kEntryModeMask = 0755;

// What an executable's first bytes hold: the ELF magic, the file type (e_type, at offset 16, in
// the byte order EI_DATA gives) and, in an AppImage, its magic where ELF leaves padding (offset 8).
constexpr std::size_t kHeaderSize = 18;
constexpr std::string_view kElfMagic =
    "\x7F"
    "ELF";
constexpr std::string_view kAppImageMagic = "AI\x02";
constexpr std::size_t kAppImageMagicOffset = 8;

bool has_appimage_magic(std::string_view header) {
  return header.substr(std::min(header.size(), kAppImageMagicOffset)).starts_with(kAppImageMagic);
}

// The first kHeaderSize bytes of the file `fd` is open on, or fewer when it is shorter or
// cannot be read.
std::string header_of(int fd) {
  std::string header(kHeaderSize, '\0');
  const ssize_t count = pread(fd, header.data(), header.size(), 0);
  header.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  return header;
}

// The installed program's first bytes; empty when they cannot be read.
std::string program_header(const std::string& program) {
  const int fd = open(program.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return {};
  }
  std::string header = header_of(fd);
  close(fd);
  return header;
}

// Only an ELF executable or shared object (a position-independent executable) may become the
// program, and an AppImage only another AppImage.
std::expected<void, std::string> check_executable(std::string_view header, bool appimage) {
  constexpr unsigned kExecutable = 2;
  constexpr unsigned kSharedObject = 3;
  constexpr std::size_t kDataOffset = 5;
  constexpr std::size_t kTypeOffset = 16;
  if (header.size() < kHeaderSize || !header.starts_with(kElfMagic)) {
    return std::unexpected("the update is not an ELF executable");
  }
  constexpr char kBigEndian = 2;
  const unsigned first = static_cast<unsigned char>(header[kTypeOffset]);
  const unsigned second = static_cast<unsigned char>(header[kTypeOffset + 1]);
  const unsigned type =
      header[kDataOffset] == kBigEndian ? (first << 8U) | second : (second << 8U) | first;
  if (type != kExecutable && type != kSharedObject) {
    return std::unexpected("the update is not an ELF executable");
  }
  if (appimage && !has_appimage_magic(header)) {
    return std::unexpected("the update is not an AppImage");
  }
  return {};
}

bool is_gzip(std::span<const std::byte> package) {
  return std::string_view(reinterpret_cast<const char*>(package.data()), package.size())
      .starts_with(kGzipSignature);
}

// Writes the new program into `fd` and returns the permission bits it is to have: the archive
// entry's for a gzip-compressed tar, else the installed program's.
std::expected<mode_t, std::string> write_new_program(int fd, std::span<const std::byte> package,
                                                     mode_t program_mode, const FileCalls& calls) {
  if (!is_gzip(package)) {
    if (auto written = write_all(calls, fd, package); !written) {
      return std::unexpected(written.error());
    }
    return program_mode;
  }
  auto entry_mode = extract_appimage_entry(package, fd, calls);
  if (!entry_mode) {
    return std::unexpected(entry_mode.error());
  }
  if (!*entry_mode) {
    return std::unexpected("binary for the current target not found in the archive");
  }
  return static_cast<mode_t>(**entry_mode & kEntryModeMask);
}

// Makes the complete new program, with its bits, at `path` and waits until it is on disk, so
// that nothing can ever name a partly written program. What is not an executable of the
// program's kind is refused there, before it could take the program's place.
std::expected<void, std::string> stage_new_program(const std::string& path,
                                                   std::span<const std::byte> package,
                                                   mode_t program_mode, bool appimage,
                                                   const FileCalls& calls) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  const auto mode = write_new_program(fd, package, program_mode, calls);
  std::expected<void, std::string> staged;
  if (!mode) {
    staged = std::unexpected(mode.error());
  } else if (auto executable = check_executable(header_of(fd), appimage); !executable) {
    staged = std::unexpected(executable.error());
  } else if (fchmod(fd, *mode) != 0 || calls.fsync(fd) != 0) {
    staged = std::unexpected(support::os_error_text(errno));
  }
  if (close(fd) != 0 && staged) {
    staged = std::unexpected(support::os_error_text(errno));
  }
  return staged;
}

// Puts the new program, staged at `backup`, in place of `program` in one step; `backup` then
// holds the previous program. Where the file system cannot swap two names, the backup becomes a
// second link to the previous program and the new one is renamed over the program path. Either
// way the program path is never missing or partly written, and a failure changes nothing there.
std::expected<void, std::string> swap_into_place(const WorkDirectory& work,
                                                 const std::string& backup,
                                                 const std::string& program,
                                                 const FileCalls& calls) {
  if (calls.exchange(backup.c_str(), program.c_str()) == 0) {
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return std::unexpected(support::os_error_text(errno));
  }
  const std::string aside = work.file(kAsideName);
  if (calls.rename(backup.c_str(), aside.c_str()) != 0 ||
      link(program.c_str(), backup.c_str()) != 0 ||
      calls.rename(aside.c_str(), program.c_str()) != 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  return {};
}

// Waits until the directory entry of `path` is on disk.
std::expected<void, std::string> sync_directory_of(const std::string& path,
                                                   const FileCalls& calls) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const std::filesystem::path directory = parent.empty() ? std::filesystem::path(".") : parent;
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  const int synced = calls.fsync(fd);
  const int error = errno;
  close(fd);
  if (synced != 0) {
    return std::unexpected(support::os_error_text(error));
  }
  return {};
}

// Puts the backup back after a failed replacement and returns `failure`. When even that rename
// fails the work directory, which holds the only copy of the user's program, is kept and the
// message says where the program is.
std::unexpected<std::string> restore_backup(WorkDirectory& work, const std::string& backup,
                                            const InstallEnvironment& environment,
                                            std::string failure) {
  if (environment.files.rename(backup.c_str(), environment.installed_program.c_str()) != 0) {
    work.keep();
    return std::unexpected(support::os_error_text(errno) + "; the previous program is kept at " +
                           backup);
  }
  return std::unexpected(std::move(failure));
}

// Replaces the program using a work directory on its file system.
std::expected<void, std::string> replace_from(WorkDirectory& work,
                                              std::span<const std::byte> package,
                                              const InstallEnvironment& environment) {
  const std::string& program = environment.installed_program;
  if (chmod(work.path().c_str(), 0700) != 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  struct stat program_status {};
  if (stat(program.c_str(), &program_status) != 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  // The new program is written under the backup's name: swapping it with the installed program
  // leaves the previous program under that name.
  const std::string backup = work.file(kBackupName);
  const FileCalls& calls = environment.files;
  const bool appimage = has_appimage_magic(program_header(program));
  if (auto staged =
          stage_new_program(backup, package, program_status.st_mode & 07777, appimage, calls);
      !staged) {
    return staged;
  }
  if (auto swapped = swap_into_place(work, backup, program, calls); !swapped) {
    return swapped;
  }
  if (auto synced = sync_directory_of(program, calls); !synced) {
    return restore_backup(work, backup, environment, synced.error());
  }
  return {};
}

}  // namespace

std::expected<void, std::string> replace_appimage(std::span<const std::byte> package,
                                                  const InstallEnvironment& environment) {
  struct stat program_status {};
  if (stat(environment.installed_program.c_str(), &program_status) != 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  for (const std::string& location : temporary_locations(environment)) {
    auto work = WorkDirectory::create(location);
    if (!work) {
      return std::unexpected(work.error());
    }
    struct stat work_status {};
    if (stat(work->path().c_str(), &work_status) != 0) {
      return std::unexpected(support::os_error_text(errno));
    }
    if (work_status.st_dev == program_status.st_dev) {
      return replace_from(*work, package, environment);
    }
  }
  return std::unexpected("temp directory is not on the same mount point as the AppImage");
}

}  // namespace larkpost::update::install
