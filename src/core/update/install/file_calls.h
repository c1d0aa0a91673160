#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace larkpost::update::install {

// Swaps two names of one file system in one step, the way renameat2() with RENAME_EXCHANGE does:
// 0, or -1 with errno set (EINVAL or ENOSYS where the file system or the kernel cannot swap).
int exchange_paths(const char* first, const char* second);

// The calls through which the AppImage replacement writes and moves files. Each behaves like the
// system call it is named after. The program keeps the system's; tests substitute ones that fail,
// go slowly or stop on purpose.
struct FileCalls {
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write = ::write;
  std::function<int(int fd)> fsync = ::fsync;
  std::function<int(const char* from, const char* to)> rename = ::rename;
  std::function<int(const char* first, const char* second)> exchange = exchange_paths;
};

// Writes all of `data` to `fd` through `calls.write`, going on after short writes and EINTR.
// Fails with the operating system's message.
[[nodiscard]] std::expected<void, std::string> write_all(const FileCalls& calls, int fd,
                                                         std::span<const std::byte> data);

}  // namespace larkpost::update::install
