#include "core/instance/link_route.h"

#include <algorithm>

namespace larkpost::instance {

std::optional<std::string> link_target(const std::vector<std::string>& argv,
                                       std::string_view service_origin) {
  const auto link = std::ranges::find_if(
      argv, [](const std::string& argument) { return argument.starts_with(kLinkPrefix); });
  if (link == argv.end()) {
    return std::nullopt;
  }
  std::string_view rest = *link;
  while (rest.starts_with(kLinkPrefix)) {
    rest.remove_prefix(kLinkPrefix.size());
  }
  // With nothing but slashes left the search gives npos, which min clamps to the full length.
  rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
  return std::string(service_origin) + "/" + std::string(rest);
}

}  // namespace larkpost::instance
