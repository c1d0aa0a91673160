#include "core/files/owner_only.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/support/os_error.h"

namespace larkpost::files {

std::expected<void, std::string> make_owner_only_directory(const std::filesystem::path& directory) {
  std::filesystem::path partial;
  for (const auto& part : directory) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(support::path_error_text("cannot create", partial, errno));
    }
  }
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) {
    return std::unexpected(support::path_error_text("cannot create", directory, errno));
  }
  if (!S_ISDIR(info.st_mode)) {
    return std::unexpected(directory.string() + " is not a directory");
  }
  if ((info.st_mode & 07777) != 0700 && ::chmod(directory.c_str(), 0700) != 0) {
    return std::unexpected(support::path_error_text("cannot restrict", directory, errno));
  }
  return {};
}

std::expected<void, std::string> make_owner_only_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(support::path_error_text("cannot create", file, errno));
  }
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0 || ((info.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)) {
    error = errno;
  }
  ::close(fd);
  if (error != 0) {
    return std::unexpected(support::path_error_text("cannot restrict", file, error));
  }
  return {};
}

}  // namespace larkpost::files
