// What the tables of URL cases cannot show: the typed accessors, equality, origin comparison,
// failure messages and input that is not well-formed UTF-8.

#include <gtest/gtest.h>

#include "core/url/url.h"

namespace larkpost::url {
namespace {

// Inputs whose serialised form says little about the typed getters: an upper-case scheme, an
// explicit default port and a scheme outside the special ones.
TEST(Url, TypedAccessors) {
  const auto url = parse("HTTPS://example.com:8443/a");
  ASSERT_TRUE(url.has_value()) << url.error();
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_TRUE(url->is_special());
  EXPECT_EQ(url->port_number(), 8443);

  // 443 is the default for https, so parsing drops it and the port reads as absent, as if never
  // written.
  const auto default_port = parse("https://example.com:443/a");
  ASSERT_TRUE(default_port.has_value());
  EXPECT_EQ(default_port->port_number(), std::nullopt);

  const auto link = parse("larkpost://inbox");
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->scheme(), "larkpost");
  EXPECT_FALSE(link->is_special());
  EXPECT_EQ(link->port_number(), std::nullopt);
}

TEST(Url, EqualityComparesSerialisations) {
  // The left side reduces to the right: scheme and host are lower-cased, port 80 is dropped as
  // http's default, "." vanishes and ".." removes "b", leaving /a/c.
  EXPECT_EQ(*parse("HTTP://Example.COM:80/a/./b/../c"), *parse("http://example.com/a/c"));
  // An empty fragment still serialises its "#", so it differs from no fragment.
  EXPECT_NE(*parse("http://example.com/a"), *parse("http://example.com/a#"));
}

TEST(Url, SameOriginComparesTupleOriginsOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // The first row varies only parts outside the origin; the next three change scheme, port and
  // host in turn. A blob URL takes the origin of the URL inside it.
  const Case cases[] = {
      {"https://mail.larkpost.app/u/0", "https://MAIL.larkpost.app:443/settings?x#y", true},
      {"https://mail.larkpost.app/", "http://mail.larkpost.app/", false},
      {"https://mail.larkpost.app/", "https://mail.larkpost.app:8443/", false},
      {"https://mail.larkpost.app/", "https://larkpost.app/", false},
      {"blob:https://mail.larkpost.app/0b6f", "https://mail.larkpost.app/", true},
      // Opaque origins: each URL has its own, although all serialise as "null".
      {"app://localhost/index.html", "app://localhost/index.html", false},
      {"file:///tmp/a", "file:///tmp/a", false},
      {"data:text/plain,a", "app://localhost/", false},
  };
  for (const Case& c : cases) {
    const auto a = parse(c.a);
    const auto b = parse(c.b);
    ASSERT_TRUE(a.has_value() && b.has_value()) << c.a << " " << c.b;
    EXPECT_EQ(same_origin(*a, *b), c.same) << c.a << " " << c.b;
    // Swapped arguments must give the same answer.
    EXPECT_EQ(same_origin(*b, *a), c.same) << c.b << " " << c.a;
  }
}

TEST(Url, FailuresAreMessages) {
  // "relative/path" fails because no base is passed; 99999 exceeds the port limit of 65535.
  for (const char* input : {"", "relative/path", "http://", "http://exa mple.com/",
                            "http://a:99999/", "http://[::1", "http://999.1.1.1/"}) {
    const auto url = parse(input);
    ASSERT_FALSE(url.has_value()) << input;
    EXPECT_TRUE(url.error().starts_with("invalid URL: ")) << url.error();
  }
}

TEST(Url, RelativeReferenceResolvesAgainstBase) {
  const auto base = parse("https://mail.example.com/u/0/inbox?x=1#top");
  ASSERT_TRUE(base.has_value());
  // "inbox" is dropped first, then the two ".." remove "0" and "u". The base's query and fragment
  // are not inherited.
  const auto url = parse("../../settings?tab=2", &*base);
  ASSERT_TRUE(url.has_value()) << url.error();
  EXPECT_EQ(url->href(), "https://mail.example.com/settings?tab=2");
}

TEST(Url, IllFormedUtf8IsReadAsReplacementCharacter) {
  struct Case {
    std::string input;
    std::string href;
  };
  // %EF%BF%BD is U+FFFD in UTF-8, percent-encoded. 0xC0 can never begin a sequence, so 0xC0 0xAF
  // yields two.
  const Case cases[] = {
      {"https://example.com/a\xFF", "https://example.com/a%EF%BF%BD"},
      // A truncated three-byte sequence is one U+FFFD.
      {"https://example.com/?q=\xE2\x82", "https://example.com/?q=%EF%BF%BD"},
      {"https://example.com/#\xC0\xAF", "https://example.com/#%EF%BF%BD%EF%BF%BD"},
  };
  for (const Case& c : cases) {
    const auto url = parse(c.input);
    ASSERT_TRUE(url.has_value()) << url.error();
    EXPECT_EQ(url->href(), c.href);
  }
  // In a host the replacement character is rejected, not percent-encoded.
  EXPECT_FALSE(parse("https://exa\xFFmple.com/").has_value());
}

}  // namespace
}  // namespace larkpost::url
