#include "core/update/install/work_directory.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/support/os_error.h"
#include "core/update/install/file_calls.h"

namespace larkpost::update::install {
namespace {

constexpr const char* kWorkDirectoryTemplate = "larkpost-update-XXXXXX";

bool is_set(const std::optional<std::string>& value) {
  return value && !value->empty();
}

}  // namespace

std::vector<std::string> temporary_locations(const InstallEnvironment& environment) {
  std::vector<std::string> locations;
  locations.push_back(is_set(environment.tmpdir) ? *environment.tmpdir : "/tmp");
  if (environment.cache_directory) {
    locations.push_back(*environment.cache_directory);
  }
  const std::string program_directory =
      std::filesystem::path(environment.installed_program).parent_path().string();
  if (!program_directory.empty()) {
    locations.push_back(program_directory);
  }
  return locations;
}

std::expected<WorkDirectory, std::string> WorkDirectory::create(const std::string& location) {
  std::string path = location + "/" + kWorkDirectoryTemplate;
  // mkdtemp() overwrites the six X's in `path` itself, so the string holds the real name
  // afterwards.
  if (mkdtemp(path.data()) == nullptr) {
    return std::unexpected(support::os_error_text(errno));
  }
  return WorkDirectory(std::move(path));
}

std::expected<std::string, std::string> WorkDirectory::write_new_file(
    const std::string& name, std::span<const std::byte> bytes) const {
  std::string path = file(name);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  auto written = write_all(FileCalls{}, fd, bytes);
  if (close(fd) != 0 && written) {
    written = std::unexpected(support::os_error_text(errno));
  }
  if (!written) {
    return std::unexpected(std::move(written.error()));
  }
  return path;
}

// The moved-from object is set to keep, or its destructor would remove the directory the new owner
// still uses.
WorkDirectory::WorkDirectory(WorkDirectory&& other) noexcept
    : path_(std::move(other.path_)), keep_(std::exchange(other.keep_, true)) {}

WorkDirectory::~WorkDirectory() {
  if (!keep_) {
    // With an error_code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
}

}  // namespace larkpost::update::install
