// NFC against the normalization conformance cases of the Unicode version of the IDNA tables.

#include <expected>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/url/nfc.h"
#include "support/vendored_data.h"

namespace larkpost::url {
namespace {

std::u32string parse_code_points(const std::string& field) {
  std::u32string text;
  std::istringstream hex(field);
  std::string value;
  while (hex >> value) {
    text.push_back(static_cast<char32_t>(std::stoul(value, nullptr, 16)));
  }
  return text;
}

std::string to_hex(const std::u32string& text) {
  std::ostringstream out;
  out << std::hex << std::uppercase;
  for (const char32_t c : text) {
    out << static_cast<unsigned long>(c) << ' ';
  }
  return out.str();
}

// Each line holds source;NFC;NFD;NFKC;NFKD; and NFC must give the NFC column for the first three
// and the NFKC column for the last two. Every code point that part 1 does not list is its own NFC.
TEST(Nfc, PassesTheNormalizationConformanceCases) {
  const std::expected<std::string, std::string> data = larkpost::testing::read_vendored_file(
      LARKPOST_SOURCE_DIR "/tests/data/idna/NormalizationTest.txt");
  ASSERT_TRUE(data) << data.error();
  std::istringstream file(*data);
  std::string part;
  std::set<char32_t> listed_in_part_1;
  int cases = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line.starts_with('#')) {
      continue;
    }
    if (line.starts_with('@')) {
      part = line;
      continue;
    }
    std::vector<std::u32string> columns;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, ';');) {
      columns.push_back(parse_code_points(field));
    }
    ASSERT_EQ(columns.size(), 5U) << line;
    if (part == "@Part1") {
      listed_in_part_1.insert(columns[0].front());
    }
    for (int column = 0; column < 5; ++column) {
      const std::u32string& expected = column < 3 ? columns[1] : columns[3];
      EXPECT_EQ(to_hex(to_nfc(columns[column])), to_hex(expected))
          << "column " << column + 1 << " of " << line;
    }
    ++cases;
  }
  EXPECT_GT(cases, 19000);
  ASSERT_FALSE(listed_in_part_1.empty());
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if ((c < 0xD800 || c > 0xDFFF) && !listed_in_part_1.contains(c)) {
      ASSERT_EQ(to_nfc(std::u32string(1, c)), std::u32string(1, c))
          << std::hex << "U+" << static_cast<unsigned long>(c);
    }
  }
}

}  // namespace
}  // namespace larkpost::url
