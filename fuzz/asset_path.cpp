// Asset path lookup: any path a page asks the asset scheme for is answered from the embedded
// table (the splash page's files), with the splash page when nothing else matches, and always
// with the requesting origin allowed.

#include <cstddef>
#include <cstdint>

#include "check.h"
#include "core/assets/asset_request.h"
#include "core/assets/embedded_assets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace assets = larkpost::assets;

  const assets::AssetResponse response = assets::answer_asset_request(
      assets::embedded_assets(), larkpost::fuzz::text_of(data, size), "app://localhost");
  require(response.status == 200, "every path is answered from the table");
  require(!response.content_type.empty(), "every answer has a content type");
  require(response.headers.size() == 1 &&
              response.headers.front() == std::pair<std::string, std::string>(
                                              "Access-Control-Allow-Origin", "app://localhost"),
          "every answer allows the requesting origin");
  return 0;
}
