// larkpost-embed-assets <frontend-dir> <output.cpp> <service-origin>
//
// Compresses every file of the frontend directory with Brotli and writes the C++ source of the
// embedded asset table. HTML files get the service origin in place of the origin placeholder
// first; the splash page's declared ground (see page_ground) goes into the table's source too.
// The output is replaced in one rename, so a failed run never leaves a half-written table
// that the build would take as current.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "asset_table_source.h"
#include "brotli_compress.h"
#include "core/assets/origin_placeholder.h"
#include "core/assets/page_ground.h"
#include "frontend_files.h"

namespace {

using namespace larkpost::embed_assets;

int fail(const std::string& message) {
  std::fprintf(stderr, "larkpost-embed-assets: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    return fail("usage: larkpost-embed-assets <frontend-dir> <output.cpp> <service-origin>");
  }
  const std::filesystem::path output = argv[2];
  const std::string origin = argv[3];

  auto files = read_frontend_files(argv[1]);
  if (!files) {
    return fail(files.error());
  }
  std::vector<TableEntry> entries;
  std::optional<larkpost::assets::PageGround> splash_ground;
  for (FrontendFile& file : *files) {
    if (file.key == "/index.html") {
      splash_ground = larkpost::assets::page_ground(
          std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    }
    if (file.path.extension() == ".html") {
      const std::string page(file.bytes.begin(), file.bytes.end());
      const std::string built = larkpost::assets::substitute_origin(page, origin);
      file.bytes.assign(built.begin(), built.end());
    }
    auto compressed = brotli_compress(file.bytes);
    if (!compressed) {
      return fail(file.key + ": " + compressed.error());
    }
    entries.push_back({file.key, std::move(*compressed), file.bytes.size()});
  }

  const std::filesystem::path partial = output.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << asset_table_source(entries, splash_ground);
    if (!out.flush()) {
      return fail("cannot write " + partial.string());
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, output, error);
  if (error) {
    return fail("cannot write " + output.string() + ": " + error.message());
  }
  return 0;
}
