#include "core/update/install/privileged_install.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>

#include "core/support/os_error.h"
#include "core/support/process_start.h"
#include "core/update/install/work_directory.h"

namespace larkpost::update::install {
namespace {

constexpr std::string_view kUsage =
    "usage: install-update deb|rpm VERSION FILE-NAME SIGNATURE PACKAGE-FILE";

PrivilegedOutcome refused(std::string message) {
  return PrivilegedOutcome{kStepRefused, std::move(message)};
}

// The package file's bytes, read through one descriptor: what is checked is what is installed,
// whatever happens to the path afterwards.
std::expected<std::vector<std::byte>, std::string> read_package_file(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected("the package file " + path +
                           " cannot be opened: " + support::os_error_text(errno));
  }
  struct stat status {};
  std::expected<std::vector<std::byte>, std::string> bytes;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    bytes = std::unexpected("the package file " + path + " is not a regular file");
  }
  std::array<std::byte, 64 * 1024> chunk;
  while (bytes) {
    const ssize_t count = read(fd, chunk.data(), chunk.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      bytes = std::unexpected("the package file " + path +
                              " cannot be read: " + support::os_error_text(errno));
    } else if (count == 0) {
      break;
    } else if (bytes->size() + static_cast<std::size_t>(count) > kMaxPackageSize) {
      bytes = std::unexpected("the package file " + path + " is larger than 1 GiB");
    } else {
      bytes->insert(bytes->end(), chunk.begin(), chunk.begin() + count);
    }
  }
  close(fd);
  return bytes;
}

}  // namespace

std::vector<std::string> privileged_arguments(const PrivilegedRequest& request) {
  return {std::string(request.kind == PackageKind::rpm ? "rpm" : "deb"), request.claim.version,
          request.claim.file_name, request.claim.signature, request.package_file};
}

std::expected<PrivilegedRequest, std::string> read_privileged_arguments(
    std::span<const std::string> arguments) {
  if (arguments.size() != 5 || (arguments[0] != "deb" && arguments[0] != "rpm")) {
    return std::unexpected(std::string(kUsage));
  }
  return PrivilegedRequest{arguments[0] == "rpm" ? PackageKind::rpm : PackageKind::deb,
                           ReleaseClaim{arguments[1], arguments[2], arguments[3]}, arguments[4]};
}

PrivilegedOutcome run_privileged_install(const PrivilegedRequest& request,
                                         const PrivilegedSetting& setting) {
  const auto package = read_package_file(request.package_file);
  if (!package) {
    return refused(package.error());
  }
  if (auto checked = check_release(request.kind, request.claim, setting.installed_version, *package,
                                   setting.pubkey);
      !checked) {
    return refused(std::move(checked.error()));
  }
  auto work = WorkDirectory::create(setting.work_location);
  if (!work) {
    return refused("no work directory in " + setting.work_location + ": " + work.error());
  }
  const bool rpm = request.kind == PackageKind::rpm;
  const auto copy = work->write_new_file(rpm ? "package.rpm" : "package.deb", *package);
  if (!copy) {
    return refused("the package cannot be copied: " + copy.error());
  }
  const support::ProgramArguments tool_arguments =
      rpm ? support::ProgramArguments{"-U", *copy}
          : support::ProgramArguments{"--refuse-downgrade", "-i", *copy};
  const auto run = support::run_inherited(rpm ? setting.rpm : setting.dpkg, tool_arguments, "");
  if (!run) {
    return PrivilegedOutcome{kStepToolFailed, run.error()};
  }
  return PrivilegedOutcome{*run == 0 ? kStepInstalled : kStepToolFailed, {}};
}

}  // namespace larkpost::update::install
