/*
 * Checks how a dialog's raw output becomes a password and that the buffer holding it loses no
 * bytes. Decoding and trimming are compared through the buffer's view, and growth and moving are
 * tested on the buffer alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/update/install/password_text.h"
#include "core/update/install/secret_buffer.h"

namespace larkpost::update::install {
namespace {

TEST(PasswordFromDialogOutput, DecodesLossilyAndTrimsUnicodeWhiteSpace) {
  struct Case {
    const char* name;
    std::string output;
    std::string password;
  };
  const std::string replacement = "\xEF\xBF\xBD";
  // A cut-off but valid start such as F0 9F 98 becomes one replacement character. In E0 80 and ED
  // A0 80 the second byte may not follow the first, so each byte is replaced separately, giving
  // two and three.
  const std::vector<Case> cases{
      {"closing line feed", "hunter2\n", "hunter2"},
      {"inner space kept", " \t pass word \r\n", "pass word"},
      {"no-break and ideographic spaces", "\xC2\xA0pw\xE3\x80\x80", "pw"},
      {"next line and line separator", "\xC2\x85pw\xE2\x80\xA8", "pw"},
      {"non-ASCII password kept", "p\xC3\xA4ss\n", "p\xC3\xA4ss"},
      {"stray byte", "p\xFFw", "p" + replacement + "w"},
      {"truncated four-byte sequence is one replacement", "\xF0\x9F\x98", replacement},
      {"overlong lead then continuation", "\xE0\x80", replacement + replacement},
      {"surrogate code point", "\xED\xA0\x80", replacement + replacement + replacement},
      {"truncated at the end", "pw\xC3", "pw" + replacement},
      {"only white space", "\n\n", ""},
      {"nothing", "", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(password_from_dialog_output(test.output).view(), test.password);
  }
}

TEST(SecretBuffer, KeepsEveryAppendedByteAcrossGrowthAndMoves) {
  SecretBuffer buffer;
  std::string expected;
  // The pieces add up to 10 * 2 + 90 * 3 + 400 * 4 = 1890 bytes, added a few at a time so that the
  // buffer has to grow along the way.
  for (int i = 0; i < 500; ++i) {
    const std::string piece = std::to_string(i) + ",";
    buffer.append(piece);
    expected += piece;
  }
  SecretBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.view(), expected);
  // Reading the moved-from buffer is deliberate: SecretBuffer has to leave its source empty, so no
  // second view of the secret remains.
  EXPECT_TRUE(buffer.view().empty());
}

}  // namespace
}  // namespace larkpost::update::install
