#include "core/update/install/archive_library.h"

#include "core/support/os_error.h"
#include "core/libraries/shared_library.h"

namespace larkpost::update::install {
namespace {

// The archive reader's binary interface that archive.h declares, which the soname stands for.
constexpr const char* kArchiveLibrary = "libarchive.so.13";

std::expected<ArchiveLibrary, std::string> open_archive() {
  auto library = libraries::SharedLibrary::open(kArchiveLibrary);
  if (!library) {
    return std::unexpected(library.error());
  }
  ArchiveLibrary a;
  std::string error;
  if (library->take("archive_read_new", a.read_new, error) &&
      library->take("archive_read_free", a.read_free, error) &&
      library->take("archive_read_support_filter_all", a.support_filter_all, error) &&
      library->take("archive_read_support_filter_gzip", a.support_filter_gzip, error) &&
      library->take("archive_read_support_format_ar", a.support_format_ar, error) &&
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

}  // namespace

const std::expected<ArchiveLibrary, std::string>& archive_library() {
  static const std::expected<ArchiveLibrary, std::string> opened = open_archive();
  return opened;
}

ArchiveReader new_reader(const ArchiveLibrary& library) {
  return ArchiveReader(library.read_new(), ArchiveReaderDeleter{library.read_free});
}

std::string reader_error(const ArchiveLibrary& library, archive* reader) {
  const char* message = library.error_string(reader);
  return message != nullptr ? std::string(message)
                            : support::os_error_text(library.error_number(reader));
}

}  // namespace larkpost::update::install
