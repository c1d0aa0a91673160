#include "core/update/crypto.h"

#include <sodium.h>

#include <cstdlib>
#include <mutex>

namespace larkpost::update::crypto {

namespace {

const unsigned char* bytes(std::span<const std::byte> span) {
  return reinterpret_cast<const unsigned char*>(span.data());
}

void ensure_initialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    // sodium_init fails only when it cannot take its own lock; the library would then be in an
    // unknown state, and no signature check should run on it.
    if (sodium_init() < 0) {
      std::abort();
    }
  });
}

}  // namespace

bool ed25519_verify(const Ed25519Signature& signature, std::span<const std::byte> message,
                    const Ed25519PublicKey& key) {
  ensure_initialised();
  return crypto_sign_verify_detached(bytes(signature), bytes(message), message.size(),
                                     bytes(key)) == 0;
}

Blake2b512Digest blake2b_512(std::span<const std::byte> message) {
  ensure_initialised();
  Blake2b512Digest digest;
  crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(), bytes(message),
                     message.size(), nullptr, 0);
  return digest;
}

}  // namespace larkpost::update::crypto
