#include "services/os/release_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace larkpost::services::os {
namespace {

TEST(KeyValue, ReadsTheFirstLineStartingWithTheKey) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"ID=ubuntu\n", "ubuntu"},
      {"ID=\"ubuntu\"", "ubuntu"},
      {"ID_LIKE=debian\nID=ubuntu\n", "ubuntu"},
      {"IDX=1\nID=2\nID=3\n", "2"},
      {"ID= \" a b \" \r\n", "a b"},
      {"ID=\t\"\"", ""},
      {"ID=", ""},
      {" ID=indented\n", std::nullopt},
      {"NAME=x\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> value = key_value(c.text, "ID");
    EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.expected)
        << "text: " << c.text;
  }
}

TEST(WordAfter, SkipsUnicodeWhitespaceAroundTheWord) {
  EXPECT_EQ(word_after("Release:\xC2\xA0\t22.04\xE3\x80\x80rest", "Release:"), "22.04");
  EXPECT_EQ(word_after("Release:", "Release:"), "");
  EXPECT_EQ(word_after("Codename: x", "Release:"), std::nullopt);
  EXPECT_EQ(version_word_after("Release: 2.", "Release:"), std::nullopt);
  EXPECT_EQ(version_word_after("Release: 2.0", "Release:"), "2.0");
}

}  // namespace
}  // namespace larkpost::services::os
