#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace larkpost::embed_assets {

struct FrontendFile {
  std::string key;  // path below the directory, "/"-separated, starting with "/"
  std::filesystem::path path;
  std::vector<std::uint8_t> bytes;
};

// Every regular file below `directory`, at any depth, sorted by key so that the generated table
// is the same on every build.
[[nodiscard]] std::expected<std::vector<FrontendFile>, std::string> read_frontend_files(
    const std::filesystem::path& directory);

}  // namespace larkpost::embed_assets
