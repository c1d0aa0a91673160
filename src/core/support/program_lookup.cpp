/*
 * Turns a program name and a PATH value into the path of a file this process may execute. A name
 * holding a slash is tested as it stands when it comes through find_program; other names go on to
 * find_in_path_entries, which tests one candidate per entry and returns the first that passes. The
 * two search_path functions supply the PATH value and touch no candidate files.
 */
#include "core/support/program_lookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace larkpost::support {

namespace {

bool is_executable_file(const std::string& path) {
  // The regular-file test matters because X_OK on a directory means permission to search it, so a
  // directory would otherwise pass.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string default_search_path() {
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) {
    return "/bin:/usr/bin";
  }
  std::string value(size, '\0');
  confstr(_CS_PATH, value.data(), size);
  value.pop_back();  // the terminating NUL that confstr writes
  return value;
}

}  // namespace

std::optional<std::string> find_program(std::string_view name, std::string_view path_env) {
  if (name.find('/') != std::string_view::npos) {
    std::string path(name);
    return is_executable_file(path) ? std::optional(path) : std::nullopt;
  }
  return find_in_path_entries(name, path_env);
}

std::optional<std::string> find_in_path_entries(std::string_view name, std::string_view path_env) {
  if (name.empty()) {
    return std::nullopt;
  }
  std::size_t start = 0;
  // With <=, a trailing ":" still yields its empty entry: "/bin:" has size 5, and the second round
  // starts at 5 and tries ".".
  while (start <= path_env.size()) {
    std::size_t end = path_env.find(':', start);
    if (end == std::string_view::npos) {
      end = path_env.size();
    }
    const std::string_view entry = path_env.substr(start, end - start);
    std::string candidate = entry.empty() ? std::string(".") : std::string(entry);
    candidate += '/';
    candidate += name;
    if (is_executable_file(candidate)) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::string search_path(const std::optional<std::string>& path_value) {
  return path_value ? *path_value : default_search_path();
}

std::string executable_search_path() {
  const char* path = std::getenv("PATH");
  return search_path(path != nullptr ? std::optional<std::string>(path) : std::nullopt);
}

}  // namespace larkpost::support
