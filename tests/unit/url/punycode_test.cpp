// Punycode against the sample strings of RFC 3492 and the inputs its decoder must refuse.

#include <gtest/gtest.h>

#include "core/url/punycode.h"

namespace larkpost::url {
namespace {

TEST(Punycode, EncodesAndDecodesTheRfcSamples) {
  struct Sample {
    const char* name;
    std::u32string unicode;
    std::string punycode;
  };
  // Text of basic code points alone still gets a closing delimiter, so "-> $1.00 <-" gains a
  // hyphen. Decoding splits at the last hyphen and keeps the text's own.
  const Sample samples[] = {
      {"(A) Arabic (Egyptian)",
       U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631"
       U"\u0628\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {"(B) Chinese (simplified)", U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587",
       "ihqwcrb4cv8a8dqg056pqjye"},
      {"(L) basic code points among others", U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F",
       "3B-ww4c5e180e575a65lsy2b"},
      {"(S) basic code points only", U"-> $1.00 <-", "-> $1.00 <--"},
      {"a code point beyond the Basic Multilingual Plane", U"\U0001F600", "e28h"},
  };
  for (const Sample& sample : samples) {
    // Checks both directions, so that an encoder and a decoder sharing a mistake cannot pass by
    // agreeing with each other.
    EXPECT_EQ(punycode_encode(sample.unicode), sample.punycode) << sample.name;
    EXPECT_EQ(punycode_decode(sample.punycode), sample.unicode) << sample.name;
  }
}

TEST(Punycode, DecodingRefusesMalformedInput) {
  struct Malformed {
    const char* why;
    const char* input;
  };
  // The digit 9 is worth 35. Five of them add up to 4760385, which fits 32 bits but gives a code
  // point above 1114111, that is U+10FFFF. In the longer row the eighth 9 takes the sum past
  // 4294967295.
  const Malformed cases[] = {
      {"a character that is not a digit", "ls8h="},
      {"the input ends inside a variable-length integer", "zz"},
      {"the integer overflows 32 bits", "99999999999a"},
      {"the code point is beyond U+10FFFF", "99999a"},
      {"no basic code points, so the delimiter is read as a digit", "-a"},
      {"a non-basic code point before the delimiter", "a\xC3\xA4-4ca"},
  };
  for (const Malformed& c : cases) {
    EXPECT_EQ(punycode_decode(c.input), std::nullopt) << c.why;
  }
}

}  // namespace
}  // namespace larkpost::url
