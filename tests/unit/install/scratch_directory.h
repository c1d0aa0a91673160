#pragma once

#include <string>
#include <vector>

namespace larkpost::update::install::testing {

// A fresh directory made under `parent` ("/tmp" by default), removed with its content at the end.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& parent = "/tmp");
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  [[nodiscard]] const std::string& path() const { return path_; }
  // Creates the subdirectory `name` and returns its path.
  std::string make_directory(const std::string& name) const;

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& content, unsigned mode = 0644);
[[nodiscard]] std::string read_file(const std::string& path);
[[nodiscard]] unsigned file_mode(const std::string& path);  // the low 12 bits of st_mode
[[nodiscard]] unsigned long device_of(const std::string& path);
// Names in `directory` that begin with the work directory prefix "larkpost-update-".
[[nodiscard]] std::vector<std::string> work_directories_in(const std::string& directory);

}  // namespace larkpost::update::install::testing
