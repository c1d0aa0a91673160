#include "services/deep-link/link_settings.h"

namespace larkpost::services::deep_link {

namespace {

std::expected<void, std::string> add_schemes(const nlohmann::json& protocol,
                                             std::vector<std::string>& schemes) {
  if (!protocol.is_object()) {
    return std::unexpected("desktop: expected an object or a list of objects");
  }
  const auto found = protocol.find("schemes");
  if (found == protocol.end()) {
    return {};
  }
  if (!found->is_array()) {
    return std::unexpected("desktop.schemes: expected a list of strings");
  }
  for (const auto& scheme : *found) {
    if (!scheme.is_string()) {
      return std::unexpected("desktop.schemes: expected a list of strings");
    }
    schemes.push_back(scheme.get<std::string>());
  }
  return {};
}

}  // namespace

std::expected<std::vector<std::string>, std::string> link_schemes(const nlohmann::json* section) {
  std::vector<std::string> schemes;
  // A null section counts as missing, but a null "desktop" does not: it reaches add_schemes and
  // fails there as a non-object.
  if (section == nullptr || section->is_null()) {
    return schemes;
  }
  if (!section->is_object()) {
    return std::unexpected("expected an object");
  }
  const auto desktop = section->find("desktop");
  if (desktop == section->end()) {
    return schemes;
  }
  if (desktop->is_array()) {
    for (const auto& protocol : *desktop) {
      if (auto added = add_schemes(protocol, schemes); !added) {
        return std::unexpected(added.error());
      }
    }
  } else if (auto added = add_schemes(*desktop, schemes); !added) {
    return std::unexpected(added.error());
  }
  return schemes;
}

}  // namespace larkpost::services::deep_link
