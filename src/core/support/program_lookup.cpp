#include "core/support/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace larkpost::services::shell {

namespace {

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> find_program(std::string_view name, std::string_view path_env) {
  if (name.empty()) {
    return std::nullopt;
  }
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    return is_executable_file(path) ? std::optional(path) : std::nullopt;
  }
  std::size_t start = 0;
  while (start <= path_env.size()) {
    std::size_t end = path_env.find(':', start);
    if (end == std::string_view::npos) {
      end = path_env.size();
    }
    std::string_view dir = path_env.substr(start, end - start);
    std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
    candidate += '/';
    candidate += name;
    if (is_executable_file(candidate)) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::string executable_search_path() {
  if (const char* path = std::getenv("PATH")) {
    return path;
  }
  std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) {
    return {};
  }
  std::string fallback(size, '\0');
  confstr(_CS_PATH, fallback.data(), size);
  fallback.pop_back();  // the terminating NUL that confstr writes
  return fallback;
}

}  // namespace larkpost::services::shell
