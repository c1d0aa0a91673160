#include "core/bridge/invoke_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/support/z85.h"

namespace larkpost::bridge {

bool os_random(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    filled += static_cast<std::size_t>(got);
  }
  return true;
}

std::expected<std::string, std::string> make_invoke_key(const RandomSource& random) {
  std::array<std::uint8_t, 16> bytes{};
  if (!random(bytes)) {
    return std::unexpected(
        "failed to draw the invoke key from the operating system's random source");
  }
  std::string key = support::z85_encode(bytes);
  // The bytes are a secret as long as the process runs; do not leave a second copy around.
  explicit_bzero(bytes.data(), bytes.size());
  return key;
}

}  // namespace larkpost::bridge
