// Downloading a 256 MiB package from a loopback server. Targets: peak resident memory of the
// downloading process at most the package size + 32 MiB, and transfer time (request to last
// byte) within 1.3 times that of `curl -o /dev/null` on the same URL. Each download runs in a
// child process of its own, so its peak memory is its own. Exits 1 when a target is missed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "core/update/download.h"
#include "scripted_server.h"
#include "signed_package.h"

namespace {

constexpr std::size_t kPackageSize = std::size_t{256} << 20;
constexpr int kRounds = 5;
constexpr double kTargetTimeRatio = 1.3;
// Works out to 294912 KiB, the unit in which Linux reports ru_maxrss, so the two compare directly.
constexpr long kTargetPeakKiB = (256 + 32) * 1024;

using Clock = std::chrono::steady_clock;

// Sorts its own copy. With five rounds the index is 2, the third smallest; the vector must not be
// empty.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// Child: downloads and verifies once, prints "<transfer seconds> <total seconds>".
int download_once(const char* url, const char* signature, const char* pubkey) {
  larkpost::update::AvailableUpdate update;
  update.download_url = url;
  update.signature = signature;
  update.pubkey = pubkey;
  const auto start = Clock::now();
  Clock::time_point finished;
  // The last callback stamps the end of the transfer figure; the total runs on until download()
  // returns, so the gap between them is the work done after the stamp.
  auto package = larkpost::update::download(
      update, [](std::size_t, std::optional<std::uint64_t>) {}, [&] { finished = Clock::now(); });
  const auto end = Clock::now();
  if (!package || package->size() != kPackageSize) {
    std::fprintf(stderr, "download failed: %s\n",
                 package ? "wrong size" : package.error().message.c_str());
    // A non-zero status makes run_child end the benchmark; the reason goes to stderr because
    // stdout is the pipe the parent parses.
    return 2;
  }
  std::printf("%f %f\n", std::chrono::duration<double>(finished - start).count(),
              std::chrono::duration<double>(end - start).count());
  return 0;
}

struct ChildRun {
  double transfer = 0;
  double total = 0;
  long peak_kib = 0;
};

ChildRun run_child(const std::string& self, const std::string& url, const std::string& signature,
                   const std::string& pubkey) {
  const auto [text, peak_kib] = larkpost::bench::run_child(
      {self, "--download", url, signature, pubkey}, "the downloading child failed");
  ChildRun run;
  if (std::sscanf(text.c_str(), "%lf %lf", &run.transfer, &run.total) != 2) {
    std::fputs("the downloading child failed\n", stderr);
    std::exit(2);
  }
  run.peak_kib = peak_kib;
  return run;
}

double curl_seconds(const std::string& url) {
  // time_total leaves out the start-up of the shell and curl, just as the child's clock starts
  // inside download_once.
  const std::string command = "curl -s -o /dev/null -w '%{time_total}' '" + url + "'";
  std::FILE* out = popen(command.c_str(), "r");
  double seconds = 0;
  if (out == nullptr || std::fscanf(out, "%lf", &seconds) != 1 || pclose(out) != 0) {
    std::fputs("curl failed\n", stderr);
    std::exit(2);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--download") {
    return download_once(argv[2], argv[3], argv[4]);
  }

  std::string dir_pattern = (std::filesystem::temp_directory_path() / "larkpost-bench-XXXXXX");
  const std::filesystem::path dir = mkdtemp(dir_pattern.data());
  const auto file = dir / "package.deb";
  std::string signature;
  std::string pubkey;
  {
    // The block frees the package's bytes before a child is forked. The temporary stream closes at
    // the end of its statement, so the file is written out before the server is set up.
    auto package =
        larkpost::bench::sign_prehashed(larkpost::bench::pseudo_random_bytes(kPackageSize));
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(package.bytes.data()),
               static_cast<std::streamsize>(package.bytes.size()));
    signature = std::move(package.signature);
    pubkey = std::move(package.pubkey);
  }

  int status = 0;
  {
    larkpost::update::testing::ScriptedServer server;
    server.route("/package.deb", {{{"body_file", file.string()}}});
    const std::string url = server.http_url("/package.deb");
    // execl does not search PATH, so the child is started by this resolved path rather than by
    // argv[0].
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");

    curl_seconds(url);  // warms the page cache and the server
    std::vector<double> ours, totals, curls;
    long peak_kib = 0;
    // Alternating the two downloads spreads drift in machine load over both.
    for (int round = 0; round < kRounds; ++round) {
      const ChildRun run = run_child(self, url, signature, pubkey);
      ours.push_back(run.transfer);
      totals.push_back(run.total);
      // The worst round decides the memory target, unlike the medians used for times.
      peak_kib = std::max(peak_kib, run.peak_kib);
      curls.push_back(curl_seconds(url));
    }
    const double transfer = median(ours);
    const double curl = median(curls);
    const double ratio = transfer / curl;
    std::printf("download 256 MiB: transfer %.1f ms (%.0f MiB/s), with verification %.1f ms\n",
                transfer * 1e3, 256 / transfer, median(totals) * 1e3);
    std::printf("curl -o /dev/null: %.1f ms (%.0f MiB/s)\n", curl * 1e3, 256 / curl);
    std::printf("time ratio %.3f (target <= %.1f): %s\n", ratio, kTargetTimeRatio,
                ratio <= kTargetTimeRatio ? "met" : "MISSED");
    std::printf("peak RSS %.1f MiB (target <= %.0f MiB): %s\n", peak_kib / 1024.0,
                kTargetPeakKiB / 1024.0, peak_kib <= kTargetPeakKiB ? "met" : "MISSED");
    // Both targets must hold; the time with verification is printed but not judged.
    status = ratio <= kTargetTimeRatio && peak_kib <= kTargetPeakKiB ? 0 : 1;
  }
  std::filesystem::remove_all(dir);
  return status;
}
