// Parse throughput of the URL parser: over every case of the Web Platform Tests' URL suite (each
// against its base) and over long, realistic HTTPS URLs.

#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/url/url.h"
#include "realistic_urls.h"

namespace {

using larkpost::url::Url;

struct Case {
  std::string input;
  std::optional<Url> base;
};

// The suite's cases whose base (if any) parses; their bases are parsed once, outside the timing.
std::vector<Case> load_suite_cases() {
  std::vector<Case> cases;
  std::ifstream file(LARKPOST_TESTDATA_DIR "/url/urltestdata.json");
  const nlohmann::json table = nlohmann::json::parse(file, nullptr, false);
  if (!table.is_array()) {
    return cases;
  }
  for (const nlohmann::json& entry : table) {
    if (!entry.is_object()) {
      continue;
    }
    Case c{entry.at("input").get<std::string>(), std::nullopt};
    if (entry.contains("base") && entry.at("base").is_string()) {
      auto base = larkpost::url::parse(entry.at("base").get<std::string>());
      if (!base) {
        continue;
      }
      c.base = std::move(*base);
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

// Reports URLs and bytes per second, and "time_per_url" (CPU time, shown as e.g. "350n" for
// 350 ns), the figure the target is set in.
void report_throughput(benchmark::State& state, std::size_t urls, std::size_t bytes) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * urls));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["time_per_url"] =
      benchmark::Counter(static_cast<double>(urls), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_ParseSuite(benchmark::State& state) {
  const std::vector<Case> cases = load_suite_cases();
  if (cases.empty()) {
    state.SkipWithError("cannot read urltestdata.json");
    return;
  }
  std::size_t bytes = 0;
  for (const Case& c : cases) {
    bytes += c.input.size();
  }
  for (auto _ : state) {
    for (const Case& c : cases) {
      auto url = larkpost::url::parse(c.input, c.base ? &*c.base : nullptr);
      benchmark::DoNotOptimize(url);
    }
  }
  report_throughput(state, cases.size(), bytes);
}
BENCHMARK(BM_ParseSuite);

void BM_ParseRealisticHttpsUrls(benchmark::State& state) {
  std::size_t bytes = 0;
  for (std::string_view input : larkpost::url::bench::kRealisticUrls) {
    bytes += input.size();
  }
  for (auto _ : state) {
    for (std::string_view input : larkpost::url::bench::kRealisticUrls) {
      auto url = larkpost::url::parse(input);
      benchmark::DoNotOptimize(url);
    }
  }
  report_throughput(state, larkpost::url::bench::kRealisticUrls.size(), bytes);
}
BENCHMARK(BM_ParseRealisticHttpsUrls);

}  // namespace

BENCHMARK_MAIN();
