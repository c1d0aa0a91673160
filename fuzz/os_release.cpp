// Release files: the input's first byte picks one of the files the version is read from, and
// the rest is its content, written into a scratch root. Whatever the content, the reader yields
// a version that renders.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "check.h"
#include "services/os/distro_detection.h"

namespace {

constexpr std::array<const char*, 6> kFiles{
    "etc/os-release",     "etc/mariner-release", "etc/centos-release",
    "etc/fedora-release", "etc/alpine-release",  "etc/redhat-release",
};

// A scratch root of this process, removed at exit.
const std::filesystem::path& scratch_root() {
  static const std::filesystem::path root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "larkpost-fuzz-XXXXXX");
    larkpost::fuzz::require(mkdtemp(pattern.data()) != nullptr, "a scratch root can be made");
    std::filesystem::create_directory(std::filesystem::path(pattern) / "etc");
    return std::filesystem::path(pattern);
  }();
  static const int removed_at_exit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  });
  (void)removed_at_exit;
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace os = larkpost::services::os;
  if (size == 0) {
    return 0;
  }
  const std::filesystem::path& root = scratch_root();
  const std::filesystem::path file = root / kFiles[data[0] % kFiles.size()];
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const os::DistroVersion version = os::version_from_release_files(root);
  std::filesystem::remove(file);
  larkpost::fuzz::require(!os::render_version(version).empty(), "a version renders as text");
  return 0;
}
