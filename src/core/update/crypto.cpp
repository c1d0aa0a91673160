#include "core/update/crypto.h"

#include <sodium.h>

#include <cstdlib>

#include "core/libraries/shared_library.h"

namespace larkpost::update::crypto {

namespace {

// The library's binary interface that sodium.h declares, which the soname stands for.
constexpr const char* kSodiumLibrary = "libsodium.so.23";

struct Sodium {
  decltype(&crypto_sign_verify_detached) sign_verify_detached = nullptr;
  decltype(&crypto_generichash) generichash = nullptr;
};

std::expected<Sodium, std::string> open_sodium() {
  auto library = libraries::SharedLibrary::open(kSodiumLibrary);
  if (!library) {
    return std::unexpected(library.error());
  }
  decltype(&sodium_init) init = nullptr;
  Sodium sodium;
  std::string error;
  if (!library->take("sodium_init", init, error) ||
      !library->take("crypto_sign_verify_detached", sodium.sign_verify_detached, error) ||
      !library->take("crypto_generichash", sodium.generichash, error)) {
    library->close();
    return std::unexpected(error);
  }
  // sodium_init fails only when it cannot take its own lock; the library would then be in an
  // unknown state, and no signature check should run on it.
  if (init() < 0) {
    std::abort();
  }
  return sodium;
}

// Opened once, by the first call from any thread.
const std::expected<Sodium, std::string>& sodium() {
  static const std::expected<Sodium, std::string> opened = open_sodium();
  return opened;
}

const unsigned char* bytes(std::span<const std::byte> span) {
  return reinterpret_cast<const unsigned char*>(span.data());
}

}  // namespace

std::expected<bool, std::string> ed25519_verify(const Ed25519Signature& signature,
                                                std::span<const std::byte> message,
                                                const Ed25519PublicKey& key) {
  const auto& library = sodium();
  if (!library) {
    return std::unexpected(library.error());
  }
  return library->sign_verify_detached(bytes(signature), bytes(message), message.size(),
                                       bytes(key)) == 0;
}

std::expected<Blake2b512Digest, std::string> blake2b_512(std::span<const std::byte> message) {
  const auto& library = sodium();
  if (!library) {
    return std::unexpected(library.error());
  }
  Blake2b512Digest digest;
  library->generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       bytes(message), message.size(), nullptr, 0);
  return digest;
}

}  // namespace larkpost::update::crypto
