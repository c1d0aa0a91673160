// Update manifests: any response body is read as a JSON document and then as a manifest; a
// manifest that reads has a version that prints and parses again, and download URLs in their
// standard serialisation.

#include <cstddef>
#include <cstdint>
#include <variant>

#include "check.h"
#include "core/update/json_document.h"
#include "core/update/manifest.h"
#include "core/url/url.h"

namespace {

void check_download(const larkpost::update::PlatformEntry& entry) {
  const auto url = larkpost::url::parse(entry.url);
  larkpost::fuzz::require(url && url->href() == entry.url,
                          "a download URL is kept in its standard serialisation");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  namespace update = larkpost::update;

  const auto document =
      update::parse_json_document(larkpost::fuzz::text_of(data, size), update::kMaxManifestDepth);
  if (!document) {
    return 0;
  }
  const auto manifest = update::read_manifest(*document);
  if (!manifest) {
    return 0;
  }
  const auto version =
      larkpost::support::parse_version(larkpost::support::to_string(manifest->version));
  require(version && *version == manifest->version, "the manifest's version prints and parses");
  if (const auto* platforms = std::get_if<update::Platforms>(&manifest->downloads)) {
    for (const auto& [key, entry] : *platforms) {
      check_download(entry);
    }
  } else {
    check_download(std::get<update::PlatformEntry>(manifest->downloads));
  }
  return 0;
}
