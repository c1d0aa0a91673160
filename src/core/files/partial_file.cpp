#include "core/files/partial_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/support/os_error.h"

namespace larkpost::files {

std::expected<std::string, std::string> reserve_partial_file(const std::string& folder) {
  const std::string pattern = folder + "/.larkpost-download-XXXXXX";
  std::vector<char> path(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  close(fd);
  return std::string(path.data());
}

std::expected<void, std::string> complete_partial_file(const std::string& partial,
                                                       const std::string& target) {
  if (std::rename(partial.c_str(), target.c_str()) != 0) {
    return std::unexpected(support::os_error_text(errno));
  }
  return {};
}

void discard_partial_file(const std::string& partial) {
  unlink(partial.c_str());
  unlink((partial + ".wkdownload").c_str());
}

}  // namespace larkpost::files
