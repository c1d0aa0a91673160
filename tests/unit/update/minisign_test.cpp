/*
 * Verifies minisign signatures over a package, with keys and signatures made by a helper.
 * Signature and public key both arrive as Base64 of a small text file, whose record lines are
 * Base64 again. Most tests take a valid file, change one part, wrap it again and compare the
 * resulting message. This shows which check refuses it: decoding, layout, algorithm, key
 * identifier or the signature itself.
 */
#include "core/update/minisign.h"

#include <gtest/gtest.h>

#include "core/support/base64.h"
#include "minisign_tool.h"

namespace larkpost::update {
namespace {

using testing::MinisignKey;
using Mode = MinisignKey::Mode;

constexpr std::string_view kPackage = "!<arch>\ndebian-binary   a package of some bytes";

// Returns a view, so the text must outlive its use.
std::span<const std::byte> bytes(std::string_view text) {
  return std::as_bytes(std::span(text));
}

// Creates two keys once for the suite. The second supplies signatures that are well formed but
// belong to someone else.
class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new MinisignKey();
    other_key_ = new MinisignKey();
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_key_;
  }

  // Folds both outcomes into one string, so success and every error can be compared in the same
  // way.
  static std::string verify_error(std::string_view package, std::string_view signature,
                                  std::string_view pubkey) {
    auto verified = verify(bytes(package), signature, pubkey);
    return verified ? "verified" : verified.error().message;
  }

  // The signature file's text with its lines replaced one by one.
  static std::string with_line(std::string text, std::size_t index, std::string_view line) {
    // Lines count from 0, and the text must have more than index lines: a failed find would wrap
    // start back to the beginning. The line feed after the replaced line is kept, and a last line
    // without one is replaced up to the end.
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
      start = text.find('\n', start) + 1;
    }
    const std::size_t end = text.find('\n', start);
    return text.replace(start, end - start, line);
  }

  static MinisignKey* key_;
  static MinisignKey* other_key_;
};

MinisignKey* Minisign::key_ = nullptr;
MinisignKey* Minisign::other_key_ = nullptr;

TEST_F(Minisign, AcceptsBothSignatureModesOfTheTool) {
  for (const Mode mode : {Mode::prehashed, Mode::legacy}) {
    EXPECT_EQ(verify_error(kPackage, key_->signature(kPackage, mode), key_->pubkey()), "verified");
  }
  // An empty package is valid input as long as its signature was made for it.
  EXPECT_EQ(verify_error("", key_->signature("", Mode::prehashed), key_->pubkey()), "verified");
}

TEST_F(Minisign, ModesSignDifferentMessages) {
  // An "ED" record read as "Ed" signs the hash, not the bytes: relabelling must fail.
  const std::string text = key_->signature_text(kPackage, Mode::prehashed);
  // The record is the second line, after the untrusted comment.
  const std::size_t record_start = text.find('\n') + 1;
  const std::string record_line =
      text.substr(record_start, text.find('\n', record_start) - record_start);
  auto record = support::base64_decode(record_line);
  ASSERT_TRUE(record);
  // The first two bytes are the algorithm tag, and the second letter alone tells the modes apart.
  // Both tags are supported, so the changed record passes the tag check and has to fail on the
  // signature.
  ASSERT_EQ((*record)[1], std::byte{'D'});
  (*record)[1] = std::byte{'d'};
  const std::string relabelled = with_line(text, 1, support::base64_encode(*record));
  EXPECT_EQ(verify_error(kPackage, support::base64_encode(relabelled), key_->pubkey()),
            "The signature verification failed");
}

TEST_F(Minisign, EachBadInputGetsItsOwnMessage) {
  const std::string good = key_->signature_text(kPackage, Mode::prehashed);
  const std::string signature = support::base64_encode(good);
  const std::string pubkey = key_->pubkey();

  // A trailing line feed is not Base64.
  EXPECT_EQ(verify_error(kPackage, signature + "\n", pubkey),
            "Invalid symbol 10, offset " + std::to_string(signature.size()) + ".");
  EXPECT_EQ(verify_error(kPackage, signature, pubkey + "\n"),
            "Invalid symbol 10, offset " + std::to_string(pubkey.size()) + ".");
  // Cutting one character leaves the last group of four incomplete.
  EXPECT_EQ(verify_error(kPackage, signature.substr(0, signature.size() - 1), pubkey),
            "Invalid padding");

  // Base64 of bytes that are not UTF-8.
  const std::string latin1 = support::base64_encode(std::string_view("\xff\xfe"));
  // This is valid Base64, so the first decoding succeeds and the later check for text refuses it.
  EXPECT_TRUE(verify_error(kPackage, latin1, pubkey)
                  .starts_with("The signature " + latin1 +
                               " could not be decoded, please check if it is a valid base64 "
                               "string. "));
  // The public key goes through the same decoding and is reported in the same words.
  EXPECT_TRUE(verify_error(kPackage, signature, latin1).starts_with("The signature " + latin1));

  // Layout faults.
  EXPECT_EQ(verify_error(kPackage, signature, support::base64_encode("only one line\n")),
            "Invalid encoding in minisign data");
  // The third line must begin with "trusted comment: ", and here the space after the colon is
  // missing.
  EXPECT_EQ(verify_error(kPackage, support::base64_encode(with_line(good, 2, "trusted comment:x")),
                         pubkey),
            "Invalid encoding in minisign data");
  // "AAAA" is valid Base64 but decodes to 3 bytes, far short of a 64-byte signature.
  EXPECT_EQ(verify_error(kPackage, support::base64_encode(with_line(good, 3, "AAAA")), pubkey),
            "Invalid encoding in minisign data");
  // Searching from the second-last character skips the final line feed, so the cut removes the
  // whole fourth line.
  EXPECT_EQ(verify_error(kPackage,
                         support::base64_encode(good.substr(0, good.rfind('\n', good.size() - 2))),
                         pubkey),
            "Invalid encoding in minisign data");

  // An algorithm tag other than "Ed"/"ED", in the key and in the signature.
  const std::string key_text = key_->public_key_text();
  // The key record is 42 bytes, a 2-byte tag, an 8-byte identifier and a 32-byte key, which makes
  // exactly 56 Base64 characters without padding.
  auto key_record = support::base64_decode(key_text.substr(key_text.find('\n') + 1, 56));
  ASSERT_TRUE(key_record);
  (*key_record)[1] = std::byte{'x'};
  EXPECT_EQ(verify_error(kPackage, signature,
                         support::base64_encode(
                             with_line(key_text, 1, support::base64_encode(*key_record)))),
            "This signature algorithm is not supported by this implementation");
}

TEST_F(Minisign, KeyAndSignatureMustMatch) {
  const std::string pubkey = key_->pubkey();
  // A different identifier is noticed before the signature is checked, which gives this more
  // helpful message.
  EXPECT_EQ(verify_error(kPackage, other_key_->signature(kPackage), pubkey),
            "The signature was created with a different key than the one provided");
  EXPECT_EQ(verify_error("another package", key_->signature(kPackage), pubkey),
            "The signature verification failed");
  // The legacy mode signs the package bytes themselves, so an empty package must not pass either.
  EXPECT_EQ(verify_error("", key_->signature(kPackage, Mode::legacy), pubkey),
            "The signature verification failed");

  // The other key's signature record with this key's identifier: same id, wrong value.
  const std::string foreign = other_key_->signature_text(kPackage, Mode::prehashed);
  const std::string own = key_->signature_text(kPackage, Mode::prehashed);
  // Reads the line that with_line would replace, counted in the same way.
  const auto line = [](const std::string& text, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i)
      start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
  };
  auto foreign_record = support::base64_decode(line(foreign, 1));
  auto own_record = support::base64_decode(line(own, 1));
  ASSERT_TRUE(foreign_record && own_record);
  // Bytes 2 to 9 hold the key identifier. With this key's identifier copied in, the foreign record
  // gets past that comparison, and only the signature check is left to refuse it.
  std::copy_n(own_record->begin() + 2, 8, foreign_record->begin() + 2);
  EXPECT_EQ(verify_error(kPackage,
                         support::base64_encode(
                             with_line(foreign, 1, support::base64_encode(*foreign_record))),
                         pubkey),
            "The signature verification failed");
}

TEST_F(Minisign, TheTrustedCommentIsCovered) {
  const std::string text = key_->signature_text(kPackage, Mode::prehashed, "release 0.2.0");
  std::string changed = text;
  // The new text has the same length, and the package and its own signature stay untouched. The
  // refusal can therefore come only from the second signature, which also covers the trusted
  // comment.
  changed.replace(changed.find("release 0.2.0"), 13, "release 0.2.1");
  EXPECT_EQ(verify_error(kPackage, support::base64_encode(changed), key_->pubkey()),
            "The signature verification failed");
}

TEST_F(Minisign, WindowsLineEndingsAreAccepted) {
  std::string crlf_key;
  for (const char c : key_->public_key_text()) {
    // Every line feed gains a carriage return, the last one included, in the key here and in the
    // signature below. A reader that kept the carriage return would pass it on to the Base64
    // decoder as a bad symbol.
    crlf_key += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  std::string crlf_signature;
  for (const char c : key_->signature_text(kPackage, Mode::prehashed)) {
    crlf_signature += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  EXPECT_EQ(verify_error(kPackage, support::base64_encode(crlf_signature),
                         support::base64_encode(crlf_key)),
            "verified");
}

}  // namespace
}  // namespace larkpost::update
