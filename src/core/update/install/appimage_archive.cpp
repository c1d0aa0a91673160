#include "core/update/install/appimage_archive.h"

#include <errno.h>

#include <array>

#include "core/support/os_error.h"
#include "core/update/install/archive_library.h"

namespace larkpost::update::install {
namespace {

// archive_read_data fills the holes of sparse entries with zeros, so the file gets every byte.
std::expected<void, std::string> copy_entry_data(const ArchiveLibrary& a, archive* reader, int fd,
                                                 const FileCalls& calls) {
  std::array<char, 64 * 1024> chunk;
  while (true) {
    const la_ssize_t count = a.read_data(reader, chunk.data(), chunk.size());
    if (count == 0) {
      return {};
    }
    if (count < 0) {
      return std::unexpected(reader_error(a, reader));
    }
    const auto bytes = std::as_bytes(std::span(chunk.data(), static_cast<std::size_t>(count)));
    if (auto written = write_all(calls, fd, bytes); !written) {
      return written;
    }
  }
}

}  // namespace

bool has_appimage_extension(std::string_view entry_path) {
  // A trailing slash would leave an empty last component: "x/A.AppImage/" is judged as
  // "A.AppImage". A path of slashes alone ends up empty and fails the dot test.
  while (entry_path.ends_with('/')) {
    entry_path.remove_suffix(1);
  }
  const std::size_t slash = entry_path.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? entry_path : entry_path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "AppImage";
}

std::expected<std::optional<mode_t>, std::string> extract_appimage_entry(
    std::span<const std::byte> package, int fd, const FileCalls& calls) {
  const auto& library = archive_library();
  if (!library) {
    return std::unexpected(library.error());
  }
  const ArchiveLibrary& a = *library;
  ArchiveReader reader = new_reader(a);
  if (!reader) {
    return std::unexpected(support::os_error_text(ENOMEM));
  }
  a.support_filter_gzip(reader.get());
  a.support_format_tar(reader.get());
  if (a.read_open_memory(reader.get(), package.data(), package.size()) != ARCHIVE_OK) {
    return std::nullopt;
  }
  archive_entry* entry = nullptr;
  while (true) {
    const int result = a.read_next_header(reader.get(), &entry);
    if (result == ARCHIVE_EOF || result == ARCHIVE_FATAL) {
      return std::nullopt;
    }
    if (result == ARCHIVE_RETRY) {
      continue;
    }
    const char* path = a.entry_pathname(entry);
    if (path != nullptr && a.entry_filetype(entry) == AE_IFREG &&
        a.entry_hardlink(entry) == nullptr && has_appimage_extension(path)) {
      if (auto copied = copy_entry_data(a, reader.get(), fd, calls); !copied) {
        return std::unexpected(copied.error());
      }
      return static_cast<mode_t>(a.entry_perm(entry) & 0777);
    }
  }
}

}  // namespace larkpost::update::install
