#include "core/update/minisign.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/support/base64.h"
#include "core/support/utf8.h"
#include "core/update/crypto.h"

namespace larkpost::update {

namespace {

constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";
constexpr std::string_view kUnsupportedAlgorithm =
    "This signature algorithm is not supported by this implementation";
constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";
// Two tag bytes, the 8-byte key identifier and the 32-byte Ed25519 key: 2 + 8 + 32 = 42.
constexpr std::size_t kKeyRecordSize = 42;
// Same layout with a 64-byte signature in place of the key: 2 + 8 + 64 = 74.
constexpr std::size_t kSignatureRecordSize = 74;
constexpr std::size_t kKeyIdSize = 8;

UpdateError error(std::string_view message) {
  return UpdateError{std::string(message)};
}

// Base64 text → UTF-8 text of a minisign file.
std::expected<std::string, UpdateError> decode_file_text(std::string_view base64) {
  auto bytes = support::base64_decode(base64);
  if (!bytes) {
    return std::unexpected(UpdateError{std::move(bytes.error())});
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!support::is_well_formed_utf8(text)) {
    return std::unexpected(UpdateError{
        "The signature " + std::string(base64) +
        " could not be decoded, please check if it is a valid base64 string. The value must be "
        "the whole content of the signature file written by the Larkpost packaging tool, given "
        "as a string."});
  }
  return std::string(text);
}

// Lines separated by LF, with a CR right before an LF dropped; a final LF ends the last line
// rather than starting an empty one.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The returned views point into `text`, so the caller's string must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A CR on a last line without LF is kept: "a\r\nb\r" gives "a" and "b\r".
    if (end != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// Base64 of a record of exactly `size` bytes; anything else is malformed minisign data.
std::optional<std::vector<std::byte>> decode_record(std::string_view line, std::size_t size) {
  auto bytes = support::base64_decode(line);
  // The exact size is what lets callers slice the record at fixed offsets without further bounds
  // checks.
  if (!bytes || bytes->size() != size) {
    return std::nullopt;
  }
  return std::move(*bytes);
}

// Copies N bytes from `offset` with no bounds check; the caller guarantees offset + N <=
// bytes.size().
template <std::size_t N>
std::array<std::byte, N> take(std::span<const std::byte> bytes, std::size_t offset) {
  std::array<std::byte, N> out;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
  return out;
}

struct PublicKey {
  std::array<std::byte, kKeyIdSize> key_id;
  crypto::Ed25519PublicKey key;
};

struct Signature {
  bool prehashed = false;
  std::array<std::byte, kKeyIdSize> key_id;
  crypto::Ed25519Signature signature;
  std::string trusted_comment;
  crypto::Ed25519Signature global_signature;
};

// The record's first two bytes name the algorithm: "Ed" (package signed as is) or "ED" (package
// hash signed).
std::optional<bool> prehashed_from_tag(std::span<const std::byte> record) {
  // Needs at least two bytes, which decode_record's size check provides. Callers test whether a
  // value is present, since a present false is a supported algorithm.
  if (record[0] != std::byte{'E'}) {
    return std::nullopt;
  }
  if (record[1] == std::byte{'d'}) {
    return false;
  }
  if (record[1] == std::byte{'D'}) {
    return true;
  }
  return std::nullopt;
}

std::expected<PublicKey, UpdateError> read_public_key(std::string_view base64) {
  auto text = decode_file_text(base64);
  if (!text) {
    return std::unexpected(text.error());
  }
  const auto lines = split_lines(*text);
  // The first line is not inspected, and lines after the second are ignored.
  if (lines.size() < 2) {
    return std::unexpected(error(kInvalidEncoding));
  }
  const auto record = decode_record(lines[1], kKeyRecordSize);
  if (!record) {
    return std::unexpected(error(kInvalidEncoding));
  }
  // Either tag is accepted for a key and the value is dropped; whether the package is hashed
  // depends on the signature's tag alone.
  if (!prehashed_from_tag(*record)) {
    return std::unexpected(error(kUnsupportedAlgorithm));
  }
  return PublicKey{take<kKeyIdSize>(*record, 2),
                   take<std::tuple_size_v<crypto::Ed25519PublicKey>>(*record, 2 + kKeyIdSize)};
}

std::expected<Signature, UpdateError> read_signature(std::string_view base64) {
  auto text = decode_file_text(base64);
  if (!text) {
    return std::unexpected(text.error());
  }
  const auto lines = split_lines(*text);
  if (lines.size() < 4 || !lines[2].starts_with(kTrustedCommentPrefix)) {
    return std::unexpected(error(kInvalidEncoding));
  }
  const auto record = decode_record(lines[1], kSignatureRecordSize);
  const auto global = decode_record(lines[3], std::tuple_size_v<crypto::Ed25519Signature>);
  // Both records are checked for layout before the tag is looked at, so a malformed global
  // signature is reported ahead of an unsupported algorithm.
  if (!record || !global) {
    return std::unexpected(error(kInvalidEncoding));
  }
  const auto prehashed = prehashed_from_tag(*record);
  if (!prehashed) {
    return std::unexpected(error(kUnsupportedAlgorithm));
  }
  // The comment is stored without its prefix because the global signature covers only the text
  // after it.
  return Signature{*prehashed, take<kKeyIdSize>(*record, 2),
                   take<std::tuple_size_v<crypto::Ed25519Signature>>(*record, 2 + kKeyIdSize),
                   std::string(lines[2].substr(kTrustedCommentPrefix.size())),
                   take<std::tuple_size_v<crypto::Ed25519Signature>>(*global, 0)};
}

}  // namespace

std::expected<void, UpdateError> verify(std::span<const std::byte> package,
                                        std::string_view signature_base64,
                                        std::string_view pubkey_base64) {
  auto comment = verified_trusted_comment(package, signature_base64, pubkey_base64);
  if (!comment) {
    return std::unexpected(std::move(comment.error()));
  }
  return {};
}

std::expected<std::string, UpdateError> verified_trusted_comment(std::span<const std::byte> package,
                                                                 std::string_view signature_base64,
                                                                 std::string_view pubkey_base64) {
  auto key = read_public_key(pubkey_base64);
  if (!key) {
    return std::unexpected(key.error());
  }
  auto signature = read_signature(signature_base64);
  if (!signature) {
    return std::unexpected(signature.error());
  }
  if (signature->key_id != key->key_id) {
    return std::unexpected(
        error("The signature was created with a different key than the one provided"));
  }

  std::optional<crypto::Blake2b512Digest> digest;
  if (signature->prehashed) {
    auto hashed = crypto::blake2b_512(package);
    if (!hashed) {
      return std::unexpected(error(hashed.error()));
    }
    digest = *hashed;
  }
  const std::span<const std::byte> message = digest ? std::span<const std::byte>(*digest) : package;
  const auto check =
      [&key](const crypto::Ed25519Signature& by,
             std::span<const std::byte> signed_bytes) -> std::expected<void, UpdateError> {
    const auto valid = crypto::ed25519_verify(by, signed_bytes, key->key);
    if (!valid) {
      return std::unexpected(error(valid.error()));
    }
    if (!*valid) {
      return std::unexpected(error("The signature verification failed"));
    }
    return {};
  };
  if (auto checked = check(signature->signature, message); !checked) {
    return std::unexpected(std::move(checked.error()));
  }

  std::vector<std::byte> global_message(signature->signature.begin(), signature->signature.end());
  const auto comment = std::as_bytes(std::span(signature->trusted_comment));
  global_message.insert(global_message.end(), comment.begin(), comment.end());
  if (auto checked = check(signature->global_signature, global_message); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return std::move(signature->trusted_comment);
}

}  // namespace larkpost::update
