/*
 * Loads a directory tree into memory as a list of files ordered by key. The walk passes each
 * regular file to a reader that returns its whole content, and derives the key from the path
 * relative to the root. The first listing or read error ends the run, so a caller never gets a
 * partial list.
 */
#include "frontend_files.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace larkpost::embed_assets {

namespace {

std::expected<std::vector<std::uint8_t>, std::string> read_bytes(
    const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  // On error file_size returns the largest value, so it must not reach the allocation. An empty
  // file reads zero bytes and succeeds.
  std::vector<std::uint8_t> bytes(error ? 0 : size);
  if (error || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
    return std::unexpected("cannot read " + path.string());
  }
  return bytes;
}

}  // namespace

std::expected<std::vector<FrontendFile>, std::string> read_frontend_files(
    const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(directory, error);
  if (error) {
    return std::unexpected("cannot list " + directory.string() + ": " + error.message());
  }
  std::vector<FrontendFile> files;
  for (const auto end = std::filesystem::recursive_directory_iterator(); it != end;
       it.increment(error)) {
    if (error) {
      return std::unexpected("cannot list " + directory.string() + ": " + error.message());
    }
    if (!it->is_regular_file()) {
      continue;
    }
    auto bytes = read_bytes(it->path());
    if (!bytes) {
      return std::unexpected(bytes.error());
    }
    // NOTE: built by insertion, not "/" + path: GCC 12 at -O3 flags the concatenation with a
    // false -Wrestrict.
    std::string key = it->path().lexically_relative(directory).generic_string();
    key.insert(key.begin(), '/');
    files.push_back({std::move(key), it->path(), std::move(*bytes)});
  }
  // A failed increment turns the iterator into the end iterator, which ends the loop; without this
  // check the list would pass as complete.
  if (error) {
    return std::unexpected("cannot list " + directory.string() + ": " + error.message());
  }
  std::ranges::sort(files, {}, &FrontendFile::key);
  return files;
}

}  // namespace larkpost::embed_assets
