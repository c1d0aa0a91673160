#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace larkpost::testing {

// What `program` prints on standard output.
inline std::string output_of(const std::filesystem::path& program) {
  std::FILE* out = popen(program.c_str(), "r");
  std::string text;
  for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
    text += static_cast<char>(c);
  pclose(out);
  return text;
}

// A copy of `program` in `dir` with the letters after every package-kind marker prefix
// overwritten by `letters`, as the packaging step does; `markers` counts the prefixes found.
inline std::filesystem::path with_package_kind(const TempDir& dir,
                                               const std::filesystem::path& program,
                                               std::string_view letters,
                                               std::size_t* markers = nullptr) {
  constexpr std::string_view kPrefix = "__LARKPOST_PACKAGE_KIND_";
  std::string image = read_file(program);
  std::size_t found = 0;
  for (std::size_t at = image.find(kPrefix); at != std::string::npos;
       at = image.find(kPrefix, at + 1)) {
    image.replace(at + kPrefix.size(), letters.size(), letters);
    ++found;
  }
  if (markers != nullptr) {
    *markers = found;
  }
  return dir.write(program.filename().string() + "-" + std::string(letters), image, true);
}

}  // namespace larkpost::testing
