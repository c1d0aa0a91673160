#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <expected>
#include <memory>
#include <string>

namespace larkpost::update::install {

// The archive reader's functions, taken from libarchive when an update is first unpacked or
// inspected: updates are rare, and start-up then maps neither it nor the libraries it needs.
struct ArchiveLibrary {
  decltype(&archive_read_new) read_new = nullptr;
  decltype(&archive_read_free) read_free = nullptr;
  decltype(&archive_read_support_filter_all) support_filter_all = nullptr;
  decltype(&archive_read_support_filter_gzip) support_filter_gzip = nullptr;
  decltype(&archive_read_support_format_ar) support_format_ar = nullptr;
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

// libarchive, opened once by the first call from any thread; the error is the loader's message.
[[nodiscard]] const std::expected<ArchiveLibrary, std::string>& archive_library();

struct ArchiveReaderDeleter {
  decltype(&archive_read_free) read_free;
  void operator()(archive* reader) const { read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReaderDeleter>;

// A new reader, or nothing when there is no memory for one.
[[nodiscard]] ArchiveReader new_reader(const ArchiveLibrary& library);

// The reader's message for its last failure.
[[nodiscard]] std::string reader_error(const ArchiveLibrary& library, archive* reader);

}  // namespace larkpost::update::install
