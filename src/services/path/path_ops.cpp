#include "services/path/path_ops.h"

namespace larkpost::services::path {

namespace {

std::string_view without_trailing_slashes(std::string_view path) {
  // Stops at one character so that the root stays "/".
  while (path.size() > 1 && path.back() == '/') {
    path.remove_suffix(1);
  }
  return path;
}

bool only_slashes(std::string_view path) {
  return !path.empty() && path.find_first_not_of('/') == std::string_view::npos;
}

}  // namespace

std::string basename(std::string_view path, std::string_view suffix) {
  if (path.empty()) {
    return ".";
  }
  if (only_slashes(path)) {
    return "/";
  }
  path = without_trailing_slashes(path);
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken.
  std::string_view last = path.substr(path.rfind('/') + 1);
  if (!suffix.empty() && last != suffix && last.ends_with(suffix)) {
    last.remove_suffix(suffix.size());
  }
  return std::string(last);
}

std::string dirname(std::string_view path) {
  if (path.empty()) {
    return ".";
  }
  if (only_slashes(path)) {
    return "/";
  }
  path = without_trailing_slashes(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return ".";
  }
  // Keeping the slash in the cut lets "/a" shrink to "/" instead of nothing, while "a//b" goes
  // from "a//" to "a".
  path = without_trailing_slashes(path.substr(0, slash + 1));
  return path == "/" || path.empty() ? "/" : std::string(path);
}

std::string extname(std::string_view path) {
  const std::string last = basename(path);
  const auto dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return "";
  }
  return last.substr(dot + 1);
}

bool is_absolute(std::string_view path) {
  return path.starts_with('/');
}

std::string normalize(std::string_view path) {
  const bool absolute = is_absolute(path);
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      // A ".." cancels the last kept name but not another "..": "a/../../b" keeps ".." and "b",
      // giving "../b". In an absolute path with nothing left to cancel it is dropped, so "/../b"
      // gives "/b".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);
      }
      continue;
    }
    kept.push_back(part);
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) {
      result += '/';
    }
    result += kept[i];
  }
  return result.empty() ? "." : result;
}

std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) {
      continue;
    }
    if (!joined.empty()) {
      joined += '/';
    }
    joined += part;
  }
  return normalize(joined);
}

std::string resolve(std::string_view working_directory, const std::vector<std::string>& parts) {
  std::string current(working_directory);
  for (const auto& part : parts) {
    if (part.empty()) {
      continue;
    }
    // From "/w" the parts "a", "/b" and "c" lead through "/w/a" and "/b" to "/b/c".
    current = is_absolute(part) ? part : current + "/" + part;
  }
  return normalize(current);
}

}  // namespace larkpost::services::path
