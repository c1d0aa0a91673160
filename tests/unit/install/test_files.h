#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace larkpost::update::install::testing {

using larkpost::testing::read_file;
using larkpost::testing::TempDir;

void write_file(const std::string& path, const std::string& content, unsigned mode = 0644);
[[nodiscard]] unsigned file_mode(const std::string& path);  // the low 12 bits of st_mode
[[nodiscard]] unsigned long device_of(const std::string& path);
// Names in `directory` that begin with the work directory prefix "larkpost-update-".
[[nodiscard]] std::vector<std::string> work_directories_in(const std::string& directory);

}  // namespace larkpost::update::install::testing
