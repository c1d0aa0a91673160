// The domain parser and domain to Unicode: what UTS #46 of Unicode 16 changed from the Unicode 15
// that ICU 72 had, the mapping, normalization, Punycode and validity steps of a domain that is not
// all ASCII, each with the case that shows its fault, and the ASCII domains, which are only
// lower-cased, "xn--" labels and all. Expected Punycode comes from RFC 3492 encoders other than
// ours.

#include <string>

#include <gtest/gtest.h>

#include "core/url/idna.h"

namespace larkpost::url {
namespace {

struct Case {
  const char* why;
  const char* domain;
  const char* expected;
};

struct Refusal {
  const char* why;
  const char* domain;
  const char* error;
};

// The processing faults share this one message. A passing row therefore proves the refusal but not
// which step made it, and `why` names the step that is meant.
constexpr const char* kInvalid = "invalid URL: invalid domain name";
// For a domain that passes the UTS #46 steps or skips them, but whose result holds a code point a
// host may not have.
constexpr const char* kForbidden = "invalid URL: forbidden code point in host";

void expect_ascii(const Case& c) {
  const auto result = domain_parse(c.domain);
  ASSERT_TRUE(result.has_value()) << c.why << ": " << result.error();
  EXPECT_EQ(*result, c.expected) << c.why;
}

void expect_refusal(const Refusal& c) {
  const auto result = domain_parse(c.domain);
  ASSERT_FALSE(result.has_value()) << c.why << ": gave " << *result;
  EXPECT_EQ(result.error(), c.error) << c.why;
}

TEST(DomainParser, FollowsTheChangesOfUnicode16) {
  const Case cases[] = {
      {"U+1E9E maps to ß, which stays", "\u1E9E.com", "xn--zca.com"},
      {"Georgian capital U+10A0 maps to U+2D00", "\u10A0.com", "xn--rkj.com"},
      {"Georgian capital U+10C5 maps to U+2D25", "\u10C5.com", "xn--tlj.com"},
      {"≠ is valid", "a\u2260b.com", "xn--ab-miv.com"},
      {"≮ is valid", "\u226E.com", "xn--gdh.com"},
      {"≯ is valid", "\u226F.com", "xn--hdh.com"},
      {"U+180E MONGOLIAN VOWEL SEPARATOR is ignored", "a\u180Eb.\u00E4", "ab.xn--4ca"},
      {"U+206B ACTIVATE SYMMETRIC SWAPPING is ignored", "a\u206Bb.\u00E4", "ab.xn--4ca"},
      {"U+3164 HANGUL FILLER is ignored", "a\u3164b.\u00E4", "ab.xn--4ca"},
      {"U+1D173 MUSICAL SYMBOL BEGIN BEAM is ignored", "a\U0001D173b.\u00E4", "ab.xn--4ca"},
      {"U+04C0 PALOCHKA maps to U+04CF", "\u04C0.com", "xn--s5a.com"},
      {"U+2132 TURNED CAPITAL F maps to U+214E", "\u2132.com", "xn--73g.com"},
      {"U+2F868 maps to U+36FC", "\U0002F868.com", "xn--snl.com"},
      {"U+1806 MONGOLIAN TODO SOFT HYPHEN is valid", "a\u1806b.com", "xn--ab-h0o.com"},
      {"U+1C89, new in Unicode 16, maps to U+1C8A", "\u1C89.com", "xn--d4f.com"},
  };
  for (const Case& c : cases) {
    expect_ascii(c);
  }
}

TEST(DomainParser, MapsNormalizesAndEncodesEachLabel) {
  const std::string long_label = "xn--" + std::string(70, 'a') + "-43f";
  const std::string long_label_beside_u_label = long_label + ".\u00E4";
  const std::string long_label_beside_a_label = long_label + ".xn--4ca";
  const Case cases[] = {
      {"upper case maps to lower case", "B\u00C4R.COM", "xn--br-via.com"},
      {"ideographic and full-width full stops separate labels", "\uFF21\u3002\u00E4\uFF0Ecom",
       "a.xn--4ca.com"},
      {"a base and a combining mark compose", "A\u030A.com", "xn--5ca.com"},
      {"the deviations ß and ς stay", "\u00DF\u03C2.com", "xn--zca29l.com"},
      {"an upper-case xn-- label is decoded and encoded again", "XN--ZCA.\u00FC",
       "xn--zca.xn--tda"},
      {"an empty last label stays", "\u00E4.", "xn--4ca."},
      {"a ZWNJ after a virama", "\u0915\u094D\u200C\u0937", "xn--11b2ezcs70k"},
      {"a ZWNJ between dual-joining letters", "\u0628\u200C\u0628", "xn--ngba799q"},
      {"an RTL label beside an LTR one", "\u05D0\u05D1.com", "xn--4dbc.com"},
      {"an RTL label may end in a digit", "\u05D01.com", "xn--1-zhc.com"},
      {"an A-label beyond the BMP beside a U-label", "xn--ls8h.\u00E4", "xn--ls8h.xn--4ca"},
      {"with CheckHyphens off, a U-label may start or end with a hyphen or have two at 3 and 4",
       "xn-----via.xn--ab---ooa.\u00E4", "xn-----via.xn--ab---ooa.xn--4ca"},
      {"with VerifyDnsLength off, a label may be longer than 63", long_label_beside_u_label.c_str(),
       long_label_beside_a_label.c_str()},
  };
  for (const Case& c : cases) {
    expect_ascii(c);
  }
}

TEST(DomainParser, RefusesFaultsWithTheirMessages) {
  const Refusal cases[] = {
      {"a disallowed code point", "a\uFFFDb.com", kInvalid},
      {"an unassigned code point", "a\U000E0080.com", kInvalid},
      {"only ignored code points: an empty result", "\u00AD\u200B", kInvalid},
      {"a label starting with a combining mark", "\u0301a.com", kInvalid},
      {"a ZWJ that does not follow a virama", "a\u200Db\u00E4", kInvalid},
      {"a ZWNJ between letters that do not join", "a\u200Cb\u00E4", kInvalid},
      {"in a Bidi domain name, an LTR label starting with a digit", "0.\u05D0", kInvalid},
      {"an RTL label with both EN and AN", "\u05D01\u0661", kInvalid},
      {"an RTL label holding an L", "\u05D0a\u05D1", kInvalid},
      {"Punycode with a character that is no digit", "\u00E4.xn--ls8h=", kInvalid},
      {"Punycode that ends inside a number", "\u00E4.xn--zz", kInvalid},
      {"Punycode that overflows", "\u00E4.xn--99999999999a", kInvalid},
      {"Punycode that decodes to ASCII only", "\u00E4.xn--abc-", kInvalid},
      {"Punycode that decodes to nothing", "\u00E4.xn--", kInvalid},
      {"Punycode that decodes to a label not in NFC", "\u00E4.xn--a-ccb", kInvalid},
      {"Punycode that decodes to a mapped code point", "\u00E4.xn--7ba", kInvalid},
      {"Punycode that decodes to a label starting with xn--", "\u00E4.xn--xn---ooa", kInvalid},
      {"a Punycode label with a non-ASCII code point", "xn--\u00E4", kInvalid},
      {"a space, valid for UTS #46", "\u00E4 b", kForbidden},
      {"a full-width less-than sign maps to a forbidden one", "\u00E4\uFF1C", kForbidden},
  };
  for (const Refusal& c : cases) {
    expect_refusal(c);
  }
}

// An ASCII domain is only lower-cased, whatever UTS #46 ToASCII would say of its "xn--" labels;
// only an empty result or a forbidden domain code point refuses it.
TEST(DomainParser, LowerCasesAnAsciiDomainWhateverItsXnLabels) {
  const std::string long_label = "xn--" + std::string(70, 'a') + "-43f";
  const Case cases[] = {
      {"a valid A-label stays", "xn--zca.com", "xn--zca.com"},
      {"an upper-case A-label is lower-cased", "XN--ZCA.com", "xn--zca.com"},
      {"a mixed-case prefix is lower-cased too", "Xn--ZCA.COM", "xn--zca.com"},
      {"an A-label beyond the BMP", "xn--ls8h.la", "xn--ls8h.la"},
      {"an A-label after another label", "www.XN--NXASMQ6B.example", "www.xn--nxasmq6b.example"},
      {"hyphens at the start, the end, and at 3 and 4", "xn-----via.xn--ab---ooa",
       "xn-----via.xn--ab---ooa"},
      {"a label longer than 63", long_label.c_str(), long_label.c_str()},
      {"a label that decodes to code points UTS #46 maps", "XN--8I7CAA.example",
       "xn--8i7caa.example"},
      {"a label that decodes to disallowed U+0080", "xn--a", "xn--a"},
      {"such a label after another label", "example.XN--A", "example.xn--a"},
      {"a label that decodes to mapped code points", "xn--pokxncvks", "xn--pokxncvks"},
      {"nothing after the prefix", "xn--", "xn--"},
      {"Punycode that ends inside a number", "xn--zz.com", "xn--zz.com"},
      {"a label that decodes to ASCII only", "xn--abc-", "xn--abc-"},
      {"a label that decodes to a label not in NFC", "xn--a-ccb", "xn--a-ccb"},
      {"a label that decodes to a label starting with xn--", "xn--xn---ooa", "xn--xn---ooa"},
      {"a label that decodes to a lone ZWJ", "xn--1ug", "xn--1ug"},
      {"a label that decodes to an RTL letter before an L", "XN--A-YOC.com", "xn--a-yoc.com"},
      {"an LTR label starting with a digit beside an RTL A-label", "0.xn--4db", "0.xn--4db"},
  };
  for (const Case& c : cases) {
    expect_ascii(c);
  }
  const Refusal refused[] = {
      {"a forbidden code point", "a|b.com", kForbidden},
      {"a forbidden code point beside an xn-- label", "xn--1ug%.example", kForbidden},
      {"a control code point", "xn--zca\x7F", kForbidden},
  };
  for (const Refusal& c : refused) {
    expect_refusal(c);
  }
}

// Domain to Unicode gives the Unicode form of a domain the domain parser returned, or the domain
// itself when ToUnicode records an error, so that parsing and showing a host round-trip.
TEST(DomainToUnicode, DecodesValidLabelsAndKeepsADomainWithAnError) {
  const Case decoded[] = {
      {"an ASCII domain without an A-label stays", "mail.example", "mail.example"},
      {"an A-label becomes its U-label", "www.xn--nxasmq6b.example",
       "www.\u03B2\u03CC\u03BB\u03BF\u03C3.example"},
      {"an A-label beyond the BMP", "xn--ls8h.la", "\U0001F4A9.la"},
      {"the deviation ß stays", "xn--zca.com", "\u00DF.com"},
      {"an RTL label beside an LTR one", "xn--4dbc.com", "\u05D0\u05D1.com"},
      {"an empty last label stays", "xn--4ca.", "\u00E4."},
  };
  for (const Case& c : decoded) {
    EXPECT_EQ(domain_to_unicode(c.domain), c.expected) << c.why;
  }
  const char* const kept[] = {
      "xn--8i7caa.example",    // decodes to code points UTS #46 maps
      "xn--a.xn--zca.com",     // one label decodes to disallowed U+0080, the other is valid
      "xn--",                  // decodes to nothing
      "xn--zz",                // Punycode that ends inside a number
      "xn--1ug",               // a lone ZWJ
      "0.xn--4db",             // a Bidi domain name with an LTR label starting with a digit
      "xn--xn---ooa.example",  // decodes to a label starting with xn--
  };
  for (const char* domain : kept) {
    EXPECT_EQ(domain_to_unicode(domain), domain);
  }
}

}  // namespace
}  // namespace larkpost::url
