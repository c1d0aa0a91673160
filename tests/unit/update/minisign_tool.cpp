/*
 * Makes real minisign keys and signatures by running the external tool through the shell. The
 * constructor generates one key pair in the object's directory, and each later signing call reuses
 * its secret half, so signatures from one object match its public key. The pubkey() and
 * signature() forms are Base64 of the whole file text.
 */
#include "minisign_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/support/base64.h"

namespace larkpost::update::testing {

// Returns void because ASSERT_EQ can only be used in such functions.
void run_or_fail(const std::string& command) {
  const int status = std::system(command.c_str());
  ASSERT_EQ(status, 0) << command;
}

MinisignKey::MinisignKey() {
  // -W creates the key without a password, so neither this command nor later signing stops at a
  // prompt.
  run_or_fail("minisign -G -W -p '" + (dir_.path() / "key.pub").string() + "' -s '" +
              (dir_.path() / "key.sec").string() + "' > /dev/null");
  public_key_text_ = larkpost::testing::read_file(dir_.path() / "key.pub");
}

std::string MinisignKey::pubkey() const {
  return support::base64_encode(public_key_text_);
}

std::string MinisignKey::signature_text(std::string_view content, Mode mode,
                                        std::string_view trusted_comment) const {
  // Both file names are fixed, so a later call overwrites the earlier message and signature; the
  // text is returned by value and stays valid.
  const auto message = dir_.write("message", content);
  const auto signature = dir_.path() / "message.minisig";
  run_or_fail(std::string("minisign -S") + (mode == Mode::legacy ? " -l" : "") + " -s '" +
              (dir_.path() / "key.sec").string() + "' -m '" + message.string() + "' -x '" +
              signature.string() + "' -t '" + std::string(trusted_comment) + "' > /dev/null");
  return larkpost::testing::read_file(signature);
}

std::string MinisignKey::signature(std::string_view content, Mode mode) const {
  return support::base64_encode(signature_text(content, mode));
}

}  // namespace larkpost::update::testing
