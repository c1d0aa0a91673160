#include "core/window/window_state_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include "core/files/owner_only.h"
#include "core/support/base_directories.h"
#include "core/support/os_error.h"

namespace larkpost::window {

namespace {

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> window_state_file(const support::EnvLookup& env,
                                                       std::string_view identifier) {
  auto base = support::user_directory(support::UserDirectory::state, env);
  if (!base) {
    return std::nullopt;
  }
  return std::filesystem::path(*base) / identifier / "window-state.json";
}

std::expected<WindowState, std::string> read_window_state(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::unexpected(support::path_error_text("cannot read", file, errno));
  }
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  return parse_window_state(text);
}

std::expected<void, std::string> write_window_state(const std::filesystem::path& file,
                                                    const WindowState& state) {
  if (auto directory = files::make_owner_only_directory(file.parent_path()); !directory) {
    return directory;
  }
  // mkstemp makes the file open to its owner only.
  std::string temporary = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return std::unexpected(support::path_error_text("cannot write", file, errno));
  }
  const bool written = write_all(fd, format_window_state(state)) && ::fsync(fd) == 0;
  const int error = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(temporary.c_str());
    return std::unexpected(support::path_error_text("cannot write", file, written ? errno : error));
  }
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    const int rename_error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(support::path_error_text("cannot write", file, rename_error));
  }
  return {};
}

}  // namespace larkpost::window
