/*
 * Supplies the atomic name swap used as the default exchange call, and the write loop that turns
 * partial writes into complete ones.
 */
#include "core/update/install/file_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

#include "core/support/os_error.h"

namespace larkpost::update::install {

int exchange_paths(const char* first, const char* second) {
  return renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
}

std::expected<void, std::string> write_all(const FileCalls& calls, int fd,
                                           std::span<const std::byte> data) {
  while (!data.empty()) {
    const ssize_t written = calls.write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      return std::unexpected(support::os_error_text(errno));
    }
    // A short write only advances the view: if 4 of 10 bytes were taken, the next call offers the
    // remaining 6.
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace larkpost::update::install
