#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larkpost::bridge {

// Where a call comes from: one of the application's own pages, or a remote page with its URL.
struct OriginClass {
  bool local = false;
  std::string url;

  friend bool operator==(const OriginClass&, const OriginClass&) = default;
};

// What makes a page local: the asset scheme's URL (same scheme and host), the base URL the
// frontend is served under, and the schemes the application registered as its own.
struct OriginRules {
  std::string app_url;
  std::string base_url;
  std::vector<std::string> own_schemes;
};

[[nodiscard]] OriginClass classify_origin(std::string_view url, const OriginRules& rules);

}  // namespace larkpost::bridge
