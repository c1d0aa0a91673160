// One request on the asset scheme against the raw Brotli decoding of the same stored bytes.
// The request's extra work (candidate lookup, allocation, typing, headers) should stay within
// 1.2 times the bare decoding.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdint>
#include <vector>

#include "core/assets/asset_request.h"
#include "core/assets/embedded_assets.h"

namespace {

using larkpost::assets::embedded_assets;

void BM_AssetRequest(benchmark::State& state, const char* path) {
  for (auto _ : state) {
    auto response =
        larkpost::assets::answer_asset_request(embedded_assets(), path, "app://localhost");
    benchmark::DoNotOptimize(response);
  }
}

void BM_RawBrotliDecode(benchmark::State& state, const char* key) {
  const larkpost::assets::AssetEntry* entry = embedded_assets().find(key);
  if (entry == nullptr) {
    state.SkipWithError("no such asset");
    return;
  }
  std::vector<std::uint8_t> out(entry->decoded_size);
  for (auto _ : state) {
    std::size_t size = out.size();
    const auto result = BrotliDecoderDecompress(entry->size, entry->data, &size, out.data());
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK_CAPTURE(BM_AssetRequest, index_html, "/index.html");
BENCHMARK_CAPTURE(BM_RawBrotliDecode, index_html, "/index.html");
BENCHMARK_CAPTURE(BM_AssetRequest, orvik_png, "/orvik.png");
BENCHMARK_CAPTURE(BM_RawBrotliDecode, orvik_png, "/orvik.png");

}  // namespace

BENCHMARK_MAIN();
