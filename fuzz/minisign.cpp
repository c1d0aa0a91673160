// Minisign verification: the input is the text of a signature file, which the update manifest
// carries in Base64, checked against a fixed package and public key. The seeds are real
// signatures of that package in both record forms, so mutations reach every check.

#include <cstddef>
#include <cstdint>
#include <span>

#include "check.h"
#include "core/support/base64.h"
#include "core/update/minisign.h"

namespace {

constexpr std::string_view kPackage = "larkpost fuzz package";

// A key pair made for the seeds; its secret half was thrown away.
constexpr std::string_view kPublicKeyFile =
    "untrusted comment: minisign public key 269BE689138EEB44\n"
    "RWRE644TieabJn4S1Zq7vIqxEVlxaMtHVv2f32SfCH/yNIp58w+34+Em\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace support = larkpost::support;
  static const std::string pubkey = support::base64_encode(kPublicKeyFile);

  const std::string signature = support::base64_encode(std::as_bytes(std::span(data, size)));
  const auto verified =
      larkpost::update::verify(std::as_bytes(std::span(kPackage)), signature, pubkey);
  if (!verified) {
    larkpost::fuzz::require(!verified.error().message.empty(), "a refusal says why");
  }
  return 0;
}
