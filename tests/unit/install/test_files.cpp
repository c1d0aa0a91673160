/*
 * Small file helpers for the install tests, built on stat and the standard filesystem library.
 */
#include "test_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace larkpost::update::install::testing {

void write_file(const std::string& path, const std::string& content, unsigned mode) {
  // The temporary stream closes at the end of this statement, so the content is on file before the
  // mode changes, even to a read-only one.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  // Sets the mode exactly, whatever the process's umask.
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
}

unsigned file_mode(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    // A missing file reads as mode 0, so a comparison with a real mode fails without an exception.
    return 0;
  }
  return status.st_mode & 07777;
}

unsigned long device_of(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    throw std::runtime_error("cannot stat " + path);
  }
  return status.st_dev;
}

std::vector<std::string> work_directories_in(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("larkpost-update-")) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace larkpost::update::install::testing
