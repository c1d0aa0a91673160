#pragma once

#include <string>
#include <vector>

namespace larkpost::update::install::testing {

struct TestArchiveEntry {
  std::string path;
  std::string content;  // for a symbolic link: its target
  unsigned mode = 0644;
  bool symbolic_link = false;
};

// A gzip-compressed tar archive (ustar) holding `entries` in order.
[[nodiscard]] std::string gzip_tar(const std::vector<TestArchiveEntry>& entries);

}  // namespace larkpost::update::install::testing
