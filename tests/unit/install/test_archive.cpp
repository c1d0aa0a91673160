/*
 * Builds a gzip-compressed tar in memory with libarchive, so that tests need no archive files on
 * disk. The output buffer is sized in advance, filled through the writer and cut to the length
 * used.
 */
#include "test_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace larkpost::update::install::testing {

std::string gzip_tar(const std::vector<TestArchiveEntry>& entries) {
  std::size_t capacity = 64 * 1024;
  for (const TestArchiveEntry& entry : entries) {
    // Leaves room for data that does not compress, plus a 512-byte header and up to 511 bytes of
    // padding. A 1000-byte file adds 3024 bytes.
    capacity += 2 * entry.content.size() + 1024;
  }
  std::string buffer(capacity, '\0');
  std::size_t used = 0;

  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  archive_write_set_format_ustar(writer);
  if (archive_write_open_memory(writer, buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(writer));
  }
  for (const TestArchiveEntry& entry : entries) {
    archive_entry* header = archive_entry_new();
    archive_entry_set_pathname(header, entry.path.c_str());
    archive_entry_set_perm(header, entry.mode);
    if (entry.symbolic_link) {
      archive_entry_set_filetype(header, AE_IFLNK);
      archive_entry_set_symlink(header, entry.content.c_str());
      // A link's target is stored in the header, so it has no body and its size must be zero.
      archive_entry_set_size(header, 0);
    } else {
      archive_entry_set_filetype(header, AE_IFREG);
      archive_entry_set_size(header, static_cast<la_int64_t>(entry.content.size()));
    }
    archive_write_header(writer, header);
    if (!entry.symbolic_link) {
      archive_write_data(writer, entry.content.data(), entry.content.size());
    }
    archive_entry_free(header);
  }
  // Closing flushes the remaining compressed data, so the used length is final only after this.
  archive_write_close(writer);
  archive_write_free(writer);
  buffer.resize(used);
  return buffer;
}

}  // namespace larkpost::update::install::testing
