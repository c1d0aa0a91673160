#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <span>
#include <string>

// The only door to libsodium: every cryptographic primitive the update service uses is here. The
// library is opened when an update is first verified, not at start-up; the error of each call is
// the loader's message when it cannot be opened.
namespace larkpost::update::crypto {

using Ed25519PublicKey = std::array<std::byte, 32>;
using Ed25519Signature = std::array<std::byte, 64>;
using Blake2b512Digest = std::array<std::byte, 64>;

// True when `signature` is a valid Ed25519 signature (RFC 8032) of `message` under `key`.
// Thread-safe.
[[nodiscard]] std::expected<bool, std::string> ed25519_verify(const Ed25519Signature& signature,
                                                              std::span<const std::byte> message,
                                                              const Ed25519PublicKey& key);

// Unkeyed BLAKE2b (RFC 7693) with a 64-byte output, in one pass over `message`. Thread-safe.
[[nodiscard]] std::expected<Blake2b512Digest, std::string> blake2b_512(
    std::span<const std::byte> message);

}  // namespace larkpost::update::crypto
