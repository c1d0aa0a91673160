#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/update/update_error.h"

namespace larkpost::update {

// Proves that `package` was signed by the holder of the update key.
//
// `signature_base64` is the Base64 of a minisign signature file (untrusted comment, signature
// record, "trusted comment: " line, global signature); `pubkey_base64` is the Base64 of a minisign
// public-key file (untrusted comment, key record). Lines end with LF, a CR before an LF is
// dropped. Signature records tagged "Ed" sign the package bytes, "ED" their unkeyed 64-byte
// BLAKE2b hash; the global signature covers the 64 signature bytes and the trusted comment.
//
// The checks run in a fixed order so each kind of bad input has its own message: key Base64/UTF-8,
// key layout ("Invalid encoding in minisign data"), key algorithm, signature Base64/UTF-8,
// signature layout, signature algorithm ("This signature algorithm is not supported by this
// implementation"), key identifier ("The signature was created with a different key than the one
// provided", before any curve arithmetic), package signature and global signature ("The signature
// verification failed"). Pure computation; any thread.
[[nodiscard]] std::expected<void, UpdateError> verify(std::span<const std::byte> package,
                                                      std::string_view signature_base64,
                                                      std::string_view pubkey_base64);

// verify(), and then the trusted comment: the text the global signature covers, which the
// publisher's tool uses to name the release and the package file it signed.
[[nodiscard]] std::expected<std::string, UpdateError> verified_trusted_comment(
    std::span<const std::byte> package, std::string_view signature_base64,
    std::string_view pubkey_base64);

}  // namespace larkpost::update
