#include "core/assets/asset_request.h"

#include <array>
#include <optional>

#include "core/assets/content_type.h"

namespace larkpost::assets {

namespace {

constexpr std::string_view kFallbackPage = "index.html";

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return std::nullopt;
}

// "%XX" becomes the byte XX; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        out.push_back(static_cast<char>(*high * 16 + *low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string as_key(std::string candidate) {
  if (!candidate.starts_with('/')) {
    candidate.insert(candidate.begin(), '/');
  }
  return candidate;
}

std::vector<std::uint8_t> text_bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

AssetResponse answer_asset_request(const AssetSource& source, std::string_view uri_path,
                                   std::string_view requesting_origin) {
  AssetResponse response{
      .status = 500,
      .content_type = "text/plain",
      .headers = {{"Access-Control-Allow-Origin", std::string(requesting_origin)}},
      .body = {},
  };

  // 1. A trailing "/" is dropped, once.
  if (uri_path.ends_with('/')) {
    uri_path.remove_suffix(1);
  }
  // 2. Percent-decode.
  std::string path = percent_decode(uri_path);
  // 3. Empty means the splash page; otherwise one leading "/" is dropped.
  if (path.empty()) {
    path = kFallbackPage;
  } else if (path.starts_with('/')) {
    path.erase(0, 1);
  }

  // 4. The first candidate the table holds answers; the splash page is the last resort.
  const std::array candidates{path, path + ".html", path + "/index.html",
                              std::string(kFallbackPage)};
  for (const std::string& candidate : candidates) {
    const std::string key = as_key(candidate);
    auto bytes = source.lookup(key);
    if (!bytes) {
      response.body = text_bytes(bytes.error());
      return response;
    }
    if (!bytes->has_value()) {
      continue;
    }
    // 6. The type follows the path that was asked for, not the entry that answered.
    response.status = 200;
    response.content_type = content_type_for(path, key, **bytes);
    response.body = std::move(**bytes);
    return response;
  }

  // 5. Only a table without the splash page gets here.
  response.body = text_bytes("asset table has no /index.html");
  return response;
}

}  // namespace larkpost::assets
