#include "core/window/web_page_type.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace larkpost::window {

namespace {

std::string essence(std::string_view mime_type) {
  // " Text/HTML ; charset=utf-8" loses its parameters here, is trimmed below and ends as
  // "text/html".
  mime_type = mime_type.substr(0, mime_type.find(';'));
  const auto first = mime_type.find_first_not_of(" \t");
  // Blanks alone, or parameters without a type, count as an empty type and so are not downloaded.
  if (first == std::string_view::npos) {
    return {};
  }
  mime_type = mime_type.substr(first, mime_type.find_last_not_of(" \t") - first + 1);
  std::string lower(mime_type);
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

bool download_instead_of_showing(std::string_view mime_type) {
  const std::string type = essence(mime_type);
  return !type.empty() && type != "text/html" && type != "application/xhtml+xml";
}

}  // namespace larkpost::window
