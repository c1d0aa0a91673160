/*
 * Makes a signed test package: repeatable pseudo-random bytes and a minisign signature over them.
 * The bytes go by value into the signing step, which hashes them, signs the digest with a key pair
 * made on the spot and moves them out again beside the two encoded texts. The secret key is not
 * returned, so a caller cannot sign more data with the same key.
 */
#pragma once

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/support/base64.h"

namespace larkpost::bench {

// A package of pseudo-random bytes with a fresh minisign key and an "ED" (prehashed) signature,
// made with libsodium the way the minisign tool makes them.
struct SignedPackage {
  std::vector<std::byte> bytes;
  std::string signature;  // Base64 of the signature file
  std::string pubkey;     // Base64 of the public-key file
};

inline std::vector<std::byte> pseudo_random_bytes(std::size_t size) {
  std::vector<std::byte> bytes(size);
  // The fixed non-zero seed gives the same bytes on each run; from zero, the shifts and XORs would
  // yield nothing but zeros.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i < size; i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Size 10 takes two steps: the second, at i = 8, writes two bytes and stops.
    for (std::size_t k = 0; k < 8 && i + k < size; ++k) {
      bytes[i + k] = static_cast<std::byte>(state >> (8 * k));
    }
  }
  return bytes;
}

inline SignedPackage sign_prehashed(std::vector<std::byte> bytes) {
  // sodium_init returns 1 when already initialised, so just a negative result is a failure.
  if (sodium_init() < 0) {
    std::abort();
  }
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key;
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key;
  crypto_sign_keypair(public_key.data(), secret_key.data());
  // The same id goes into both records, which is how minisign pairs a signature with its key.
  const std::array<unsigned char, 8> key_id = {1, 2, 3, 4, 5, 6, 7, 8};

  std::vector<unsigned char> key_record = {'E', 'd'};
  key_record.insert(key_record.end(), key_id.begin(), key_id.end());
  key_record.insert(key_record.end(), public_key.begin(), public_key.end());

  std::array<unsigned char, 64> digest;
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                     0);
  std::array<unsigned char, 64> signature;
  crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(), secret_key.data());
  std::vector<unsigned char> signature_record = {'E', 'D'};
  signature_record.insert(signature_record.end(), key_id.begin(), key_id.end());
  signature_record.insert(signature_record.end(), signature.begin(), signature.end());

  const std::string trusted_comment = "timestamp:0\tfile:package";
  // Signing the signature together with the comment binds the comment to it.
  std::vector<unsigned char> global_message(signature.begin(), signature.end());
  global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
  std::array<unsigned char, 64> global_signature;
  crypto_sign_detached(global_signature.data(), nullptr, global_message.data(),
                       global_message.size(), secret_key.data());

  const auto b64 = [](const auto& data) {
    return support::base64_encode(std::as_bytes(std::span(data)));
  };
  const std::string key_text = "untrusted comment: minisign public key\n" + b64(key_record) + "\n";
  const std::string signature_text =
      "untrusted comment: signature from minisign secret key\n" + b64(signature_record) +
      "\ntrusted comment: " + trusted_comment + "\n" + b64(global_signature) + "\n";
  // The records are already Base64 inside the texts; here each whole text, line breaks included,
  // is encoded once more.
  return {std::move(bytes), support::base64_encode(signature_text),
          support::base64_encode(key_text)};
}

}  // namespace larkpost::bench
