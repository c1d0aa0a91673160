#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace larkpost::testing {

// A fresh directory under `parent` (the system's temporary directory by default), removed with
// everything in it when the object goes away. mkdtemp gives every one a name of its own, so tests
// that CTest runs as parallel processes, and other checkouts' runs, never share one.
class TempDir {
 public:
  explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = parent / "larkpost-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::filesystem::filesystem_error("cannot create a temporary directory", parent,
                                              std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // Creates the directory `relative` (and its parents) and returns its full path.
  std::filesystem::path make_directory(std::string_view relative) const {
    std::filesystem::path directory = path_ / relative;
    std::filesystem::create_directories(directory);
    return directory;
  }

  // Writes `content` to `relative` (creating parent directories) and returns the full path.
  std::filesystem::path write(std::string_view relative, std::string_view content,
                              bool executable = false) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    chmod(file.c_str(), executable ? 0755 : 0644);
    return file;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace larkpost::testing
