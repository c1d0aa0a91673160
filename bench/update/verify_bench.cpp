// Verifying a 256 MiB package with an "ED" signature against libsodium's BLAKE2b alone over the
// same buffer: the hash is the whole cost, so verification should take at most 1.05 times as
// long. Prints the medians of interleaved runs and exits 1 when the target is missed.
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/update/minisign.h"
#include "signed_package.h"

namespace {

constexpr std::size_t kPackageSize = std::size_t{256} << 20;
constexpr int kRounds = 7;
constexpr double kTargetRatio = 1.05;

template <class F>
double seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const auto package =
      larkpost::bench::sign_prehashed(larkpost::bench::pseudo_random_bytes(kPackageSize));
  std::vector<double> verify_times;
  std::vector<double> hash_times;
  for (int round = 0; round < kRounds; ++round) {
    verify_times.push_back(seconds([&] {
      if (!larkpost::update::verify(package.bytes, package.signature, package.pubkey)) {
        std::fputs("verification failed\n", stderr);
        std::exit(2);
      }
    }));
    hash_times.push_back(seconds([&] {
      unsigned char digest[64];
      crypto_generichash(digest, sizeof digest,
                         reinterpret_cast<const unsigned char*>(package.bytes.data()),
                         package.bytes.size(), nullptr, 0);
    }));
  }
  const double verify = median(verify_times);
  const double hash = median(hash_times);
  const double ratio = verify / hash;
  std::printf("verify ED 256 MiB: %.1f ms (%.0f MiB/s)\n", verify * 1e3, 256 / verify);
  std::printf("BLAKE2b-512 alone: %.1f ms (%.0f MiB/s)\n", hash * 1e3, 256 / hash);
  std::printf("ratio %.3f (target <= %.2f): %s\n", ratio, kTargetRatio,
              ratio <= kTargetRatio ? "met" : "MISSED");
  return ratio <= kTargetRatio ? 0 : 1;
}
