// What hostile update manifests cost a check: each is served by a loopback server and checked
// once in a child process of its own, whose peak resident memory, less that of a child checking
// a small valid manifest, is the manifest's cost. Target: at most 16 MiB each, among them the
// 60 KB manifest of 30 000 nested arrays and the largest bodies the check reads. Exits 1 when a
// target is missed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "core/update/manifest.h"
#include "core/update/update_checker.h"
#include "scripted_server.h"

namespace {

constexpr long kTargetCostKiB = 16 * 1024;

using Clock = std::chrono::steady_clock;

// Child: checks the endpoint once, prints the seconds it took and the outcome.
int check_once(const char* endpoint) {
  larkpost::update::UpdateConfig config;
  config.endpoints.push_back(*larkpost::url::parse(endpoint));
  config.pubkey = "cHVia2V5";
  auto checker = larkpost::update::UpdateChecker::create(config, "0.1.0", {}, {});
  if (!checker) {
    return 2;
  }
  const auto start = Clock::now();
  const auto outcome = checker->check();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%f %s\n", seconds,
              !outcome   ? outcome.error().message.substr(0, 60).c_str()
              : *outcome ? "update offered"
                         : "no update");
  return 0;
}

struct ChildRun {
  double seconds = 0;
  std::string outcome;
  long peak_kib = 0;
};

ChildRun run_child(const std::string& self, const std::string& endpoint) {
  const auto [text, peak_kib] =
      larkpost::bench::run_child({self, "--check", endpoint}, "the checking child failed");
  ChildRun run;
  char* rest = nullptr;
  run.seconds = std::strtod(text.c_str(), &rest);
  if (rest == text.c_str()) {
    std::fputs("the checking child failed\n", stderr);
    std::exit(2);
  }
  run.outcome = std::string(rest + 1, text.size() - (rest + 1 - text.c_str()) - 1);
  run.peak_kib = peak_kib;
  return run;
}

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i)
    text += piece;
  return text;
}

// An object of distinct members filling `size` bytes, with a valid manifest's members at the end.
std::string wide_object(std::size_t size) {
  const std::string tail = R"("version": "0.0.1", "url": "https://a.example/", "signature": "s"})";
  std::string text = "{";
  for (std::size_t i = 0; text.size() + tail.size() + 16 < size; ++i)
    text += "\"" + std::to_string(i) + "\":0,";
  return text + tail;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--check") {
    return check_once(argv[2]);
  }
  using larkpost::update::kMaxManifestSize;
  struct Case {
    const char* name;
    nlohmann::json response;
  };
  const std::string tail = R"("version": "0.0.1", "url": "https://a.example/", "signature": "s"})";
  const std::vector<Case> cases = {
      {"small valid manifest (baseline)", {{"body", "{" + tail}}},
      {"30 000 nested arrays (60 KB)", {{"body", repeated("[", 30000) + repeated("]", 30000)}}},
      {"30 000 nested objects",
       {{"body", repeated(R"({"a":)", 30000) + "1" + repeated("}", 30000)}}},
      {"1 MiB object of distinct members", {{"body", wide_object(kMaxManifestSize)}}},
      {"1 MiB of one repeated member",
       {{"body", "{" + repeated(R"("x":0,)", (kMaxManifestSize - 100) / 6) + tail}}},
      {"endless body", {{"endless", true}}},
  };

  larkpost::update::testing::ScriptedServer server;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  long baseline_kib = 0;
  bool met = true;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string path = "/m" + std::to_string(i);
    server.route(path, {cases[i].response});
    const ChildRun run = run_child(self, server.http_url(path));
    if (i == 0) {
      baseline_kib = run.peak_kib;
      std::printf("%-34s peak RSS %.1f MiB, %.1f ms: %s\n", cases[i].name, run.peak_kib / 1024.0,
                  run.seconds * 1e3, run.outcome.c_str());
      continue;
    }
    const long cost = std::max(0L, run.peak_kib - baseline_kib);
    met = met && cost <= kTargetCostKiB;
    std::printf("%-34s costs %.1f MiB (target <= %.0f MiB: %s), %.1f ms: %s\n", cases[i].name,
                cost / 1024.0, kTargetCostKiB / 1024.0, cost <= kTargetCostKiB ? "met" : "MISSED",
                run.seconds * 1e3, run.outcome.c_str());
  }
  return met ? 0 : 1;
}
