#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace larkpost::update::testing {

// A key pair made by the minisign tool, and signatures made with it. Files live in a private
// temporary directory.
class MinisignKey {
 public:
  MinisignKey();

  // The public-key file's text, and its Base64 as the record's "pubkey" holds it.
  [[nodiscard]] const std::string& public_key_text() const { return public_key_text_; }
  [[nodiscard]] std::string pubkey() const;

  enum class Mode { prehashed, legacy };  // "ED" or "Ed" signature records
  // The signature file's text for `content`, and its Base64 as a manifest's "signature" holds it.
  [[nodiscard]] std::string signature_text(
      std::string_view content, Mode mode,
      std::string_view trusted_comment = "made in a test") const;
  [[nodiscard]] std::string signature(std::string_view content, Mode mode = Mode::prehashed) const;

 private:
  larkpost::testing::TempDir dir_;
  std::string public_key_text_;
};

// Runs a shell command line; the test fails when it does not exit with status 0.
void run_or_fail(const std::string& command);

}  // namespace larkpost::update::testing
