#include "core/update/install/appimage_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <errno.h>

#include <array>
#include <memory>

#include "core/support/os_error.h"
#include "core/support/shared_library.h"

namespace larkpost::update::install {
namespace {

// The archive reader's binary interface that archive.h declares, which the soname stands for.
constexpr const char* kArchiveLibrary = "libarchive.so.13";

// The reader's functions, taken from the library when an update is first unpacked: updates are
// rare, and start-up then maps neither it nor the libraries it needs.
struct Archive {
  decltype(&archive_read_new) read_new = nullptr;
  decltype(&archive_read_free) read_free = nullptr;
  decltype(&archive_read_support_filter_gzip) support_filter_gzip = nullptr;
  decltype(&archive_read_support_format_tar) support_format_tar = nullptr;
  decltype(&archive_read_open_memory) read_open_memory = nullptr;
  decltype(&archive_read_next_header) read_next_header = nullptr;
  decltype(&archive_read_data) read_data = nullptr;
  decltype(&archive_error_string) error_string = nullptr;
  decltype(&archive_errno) error_number = nullptr;
  decltype(&archive_entry_pathname) entry_pathname = nullptr;
  decltype(&archive_entry_filetype) entry_filetype = nullptr;
  decltype(&archive_entry_hardlink) entry_hardlink = nullptr;
  decltype(&archive_entry_perm) entry_perm = nullptr;
};

std::expected<Archive, std::string> open_archive() {
  auto library = support::SharedLibrary::open(kArchiveLibrary);
  if (!library) {
    return std::unexpected(library.error());
  }
  Archive a;
  std::string error;
  if (library->take("archive_read_new", a.read_new, error) &&
      library->take("archive_read_free", a.read_free, error) &&
      library->take("archive_read_support_filter_gzip", a.support_filter_gzip, error) &&
      library->take("archive_read_support_format_tar", a.support_format_tar, error) &&
      library->take("archive_read_open_memory", a.read_open_memory, error) &&
      library->take("archive_read_next_header", a.read_next_header, error) &&
      library->take("archive_read_data", a.read_data, error) &&
      library->take("archive_error_string", a.error_string, error) &&
      library->take("archive_errno", a.error_number, error) &&
      library->take("archive_entry_pathname", a.entry_pathname, error) &&
      library->take("archive_entry_filetype", a.entry_filetype, error) &&
      library->take("archive_entry_hardlink", a.entry_hardlink, error) &&
      library->take("archive_entry_perm", a.entry_perm, error)) {
    return a;
  }
  library->close();
  return std::unexpected(error);
}

// Opened once, by the first call from any thread.
const std::expected<Archive, std::string>& archive_library() {
  static const std::expected<Archive, std::string> opened = open_archive();
  return opened;
}

struct ArchiveReaderDeleter {
  decltype(&archive_read_free) read_free;
  void operator()(archive* reader) const { read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReaderDeleter>;

std::string reader_error(const Archive& a, archive* reader) {
  const char* message = a.error_string(reader);
  return message != nullptr ? std::string(message) : support::os_error_text(a.error_number(reader));
}

// archive_read_data fills the holes of sparse entries with zeros, so the file gets every byte.
std::expected<void, std::string> copy_entry_data(const Archive& a, archive* reader, int fd,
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
  const Archive& a = *library;
  ArchiveReader reader(a.read_new(), ArchiveReaderDeleter{a.read_free});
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
