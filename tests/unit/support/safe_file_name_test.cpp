#include "core/support/safe_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace larkpost::support {
namespace {

TEST(SafeFileName, KeepsOrdinaryNamesAndDefusesHostileOnes) {
  struct Case {
    std::string suggested;
    std::string proposed;
  };
  const Case cases[] = {
      {"report.pdf", "report.pdf"},
      {"Grüße an Zoë.txt", "Grüße an Zoë.txt"},
      {"archive.tar.gz", "archive.tar.gz"},
      {"../../.bashrc", "bashrc"},
      {".profile", "profile"},
      {"/etc/passwd", "etc_passwd"},
      {"..\\..\\boot.ini", "boot.ini"},
      {"a/b\\c.pdf", "a_b_c.pdf"},
      {"  . /x", "x"},
      {"in\x01voice\x7f.pdf", "invoice.pdf"},
      {"tab\there\nnew\rline", "tabherenewline"},
      {"c1\xc2\x85\xc2\x9f.txt", "c1.txt"},
      {"\xc2\xa0nbsp.txt", "\xc2\xa0nbsp.txt"},  // U+00A0 is not a control character
      {"\x01", "download"},
      {"", "download"},
      {"...", "download"},
      {"/", "download"},
      {".\x01.", "download"},
      {"name.", "name."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safe_file_name(c.suggested), c.proposed) << c.suggested;
  }
}

TEST(SafeFileName, ShortensLongNamesKeepingTheExtensionAndWholeCharacters) {
  EXPECT_EQ(safe_file_name(std::string(300, 'a') + ".pdf"), std::string(196, 'a') + ".pdf");
  // Two-byte characters: the cut falls between them, never inside one.
  const std::string umlauts = [] {
    std::string text;
    for (int i = 0; i < 150; ++i)
      text += "ü";
    return text;
  }();
  EXPECT_EQ(safe_file_name(umlauts + ".txt"), umlauts.substr(0, 196) + ".txt");
  EXPECT_EQ(safe_file_name("x" + umlauts + ".txt"), "x" + umlauts.substr(0, 194) + ".txt");
  // A tail too long to be an extension is cut like the rest of the name.
  EXPECT_EQ(safe_file_name(std::string(150, 'a') + "." + std::string(150, 'b')),
            std::string(150, 'a') + "." + std::string(49, 'b'));
}

}  // namespace
}  // namespace larkpost::support
