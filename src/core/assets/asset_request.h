#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/assets/asset_source.h"

namespace larkpost::assets {

struct AssetResponse {
  int status;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// Answers a request on the asset scheme for `uri_path` (the URI's path, still percent-encoded)
// from `source` alone; no path ever reaches the file system. A path that names no entry is
// answered with "/index.html", the splash page. Every response, including a 500 for an entry
// that fails to decode, carries "Access-Control-Allow-Origin: <requesting_origin>". Pure: safe
// to call from any thread.
[[nodiscard]] AssetResponse answer_asset_request(const AssetSource& source,
                                                 std::string_view uri_path,
                                                 std::string_view requesting_origin);

}  // namespace larkpost::assets
