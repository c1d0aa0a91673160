/*
 * Compresses a whole buffer in one call, into an output sized beforehand for the worst case.
 */
#include "brotli_compress.h"

#include <brotli/encode.h>

namespace larkpost::embed_assets {

std::expected<std::vector<std::uint8_t>, std::string> brotli_compress(
    std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = out.size();
  // The bound is 0 when it would overflow. `size` enters as capacity and returns as bytes written.
  if (out.empty() ||
      !BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_DEFAULT_MODE,
                             bytes.size(), bytes.data(), &size, out.data())) {
    return std::unexpected("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

}  // namespace larkpost::embed_assets
