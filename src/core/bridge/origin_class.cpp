/*
 * Decides whether an address is the application's own by three tests in turn, where passing one is
 * enough; an address that fails to parse is remote and keeps its raw text.
 */
#include "core/bridge/origin_class.h"

#include <algorithm>

#include "core/url/url.h"

namespace larkpost::bridge {

OriginClass classify_origin(std::string_view url, const OriginRules& rules) {
  auto parsed = url::parse(url);
  if (!parsed) {
    return {false, std::string(url)};
  }
  auto app = url::parse(rules.app_url);
  if (app && parsed->scheme() == app->scheme() && parsed->hostname() == app->hostname()) {
    return {true, parsed->href()};
  }
  // Every string starts with an empty prefix, so without the first test an unset base URL would
  // make all parsed addresses local.
  if (!rules.base_url.empty() && parsed->href().starts_with(rules.base_url)) {
    return {true, parsed->href()};
  }
  if (std::ranges::find(rules.own_schemes, parsed->scheme()) != rules.own_schemes.end()) {
    return {true, parsed->href()};
  }
  return {false, parsed->href()};
}

}  // namespace larkpost::bridge
