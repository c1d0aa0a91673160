/*
 * Decides whether the system is WSL from marker text in a few files below a root directory, so
 * another directory can stand in for "/". running_under_wsl keeps the answer for the real root.
 */
#include "services/shell/wsl_detection.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace larkpost::services::shell {

namespace {

// An unreadable file reads as empty, so it mentions nothing.
std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool mentions_microsoft(const std::filesystem::path& file) {
  std::string text = read_file(file);
  // Lowers ASCII letters only, so "4.4.0-19041-Microsoft" is found by the lower-case search.
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text.find("microsoft") != std::string::npos;
}

bool inside_container(const std::filesystem::path& root) {
  // With an error code passed, exists returns false on failure instead of throwing, so an
  // inaccessible marker counts as absent.
  std::error_code ignored;
  return std::filesystem::exists(root / ".dockerenv", ignored) ||
         read_file(root / "proc/self/cgroup").find("docker") != std::string::npos;
}

}  // namespace

bool detect_wsl(const std::filesystem::path& root) {
  // proc/version is read only when osrelease does not mention the word.
  bool kernel_from_microsoft = mentions_microsoft(root / "proc/sys/kernel/osrelease") ||
                               mentions_microsoft(root / "proc/version");
  return kernel_from_microsoft && !inside_container(root);
}

bool running_under_wsl() {
  // Initialisation of a local static runs once even when several threads arrive together.
  static const bool under_wsl = detect_wsl("/");
  return under_wsl;
}

}  // namespace larkpost::services::shell
