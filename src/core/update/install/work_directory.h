#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "core/update/install/install.h"

namespace larkpost::update::install {

// The places a work directory may be made, in the order they are tried: the system's temporary
// directory (TMPDIR, else "/tmp"), the user's cache directory (XDG_CACHE_HOME when absolute, else
// HOME/.cache, left out when neither is known) and the directory holding the installed program.
[[nodiscard]] std::vector<std::string> temporary_locations(const InstallEnvironment& environment);

// A private directory "<location>/larkpost-update-XXXXXX" (0700). Its owner removes it, with
// everything in it, when the object ends, unless keep() was called.
class WorkDirectory {
 public:
  // Fails with the operating system's message.
  [[nodiscard]] static std::expected<WorkDirectory, std::string> create(
      const std::string& location);

  WorkDirectory(WorkDirectory&& other) noexcept;
  WorkDirectory& operator=(WorkDirectory&&) = delete;
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;
  ~WorkDirectory();

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes `bytes` as the new file `name` (0600), refusing to follow or reuse anything already
  // there, and returns its path. Fails with the operating system's message.
  [[nodiscard]] std::expected<std::string, std::string> write_new_file(
      const std::string& name, std::span<const std::byte> bytes) const;
  void keep() { keep_ = true; }

 private:
  explicit WorkDirectory(std::string path) : path_(std::move(path)) {}

  std::string path_;
  bool keep_ = false;
};

}  // namespace larkpost::update::install
