#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/assets/embedded_assets.h"

namespace larkpost::assets {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Returns an empty string when the page is missing or does not decode; the failure is recorded
// here, and the callers' searches for text then fail too. ASSERT macros cannot be used in a
// function that returns a value.
std::string built_page() {
  auto bytes = embedded_assets().lookup("/index.html");
  EXPECT_TRUE(bytes.has_value() && bytes->has_value());
  if (!bytes || !*bytes) {
    return {};
  }
  return {(*bytes)->begin(), (*bytes)->end()};
}

TEST(SplashPage, CarriesTheConfiguredOriginAndNoPlaceholder) {
  const std::string page = built_page();
  EXPECT_THAT(page, HasSubstr("const ORIGIN = \"" ASSETS_TEST_ORIGIN "\";"));
  EXPECT_THAT(page, HasSubstr("location.replace(ORIGIN + \"/\")"));
  EXPECT_THAT(page, HasSubstr("<link rel=\"preconnect\" href=\"" ASSETS_TEST_ORIGIN "\">"));
  EXPECT_THAT(page, Not(HasSubstr("@LARKPOST_SERVICE_ORIGIN@")));
  EXPECT_THAT(page, Not(HasSubstr("mail.larkpost.app")));
}

// Its timers, the hand-over and the retry panel are tested in the real web view, by the times they
// act at (e2e_splash).
TEST(SplashPage, KeepsItsExactTexts) {
  const std::string page = built_page();
  for (const std::string_view text : {
           // space, U+00A0, U+2014, U+00A0, space
           std::string_view("Your inbox, secured \xC2\xA0\xE2\x80\x94\xC2\xA0 A simple solution."),
           std::string_view("Could not reach Larkpost.<br>Check your network and try again."),
           std::string_view(">Retry</button>"),
           std::string_view("<title>Larkpost</title>"),
           std::string_view("<meta charset=\"utf-8\">"),
       }) {
    EXPECT_THAT(page, HasSubstr(text));
  }
}

TEST(SplashPage, TheTableCarriesTheGroundThePageDeclares) {
  const std::optional<PageGround> ground = embedded_splash_ground();
  ASSERT_TRUE(ground.has_value());
  EXPECT_EQ(ground, page_ground(built_page()));
}

TEST(SplashPage, BrandMarkIsA711By712RgbaPng) {
  auto bytes = embedded_assets().lookup("/orvik.png");
  ASSERT_TRUE(bytes.has_value() && bytes->has_value());
  const std::vector<std::uint8_t>& png = **bytes;
  // The last byte read below is at offset 25, so at least 26 bytes are needed. Width starts at 16,
  // after the 8-byte signature and the header chunk's length and type.
  ASSERT_GE(png.size(), 26u);
  // PNG stores numbers with the high byte first: 00 00 02 C7 gives 2 * 256 + 199 = 711. Each
  // shifted byte is widened first, so that shifting by 24 cannot reach the sign bit of an int.
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
           std::uint32_t{png[at + 2]} << 8 | png[at + 3];
  };
  EXPECT_EQ(be32(16), 711u);
  EXPECT_EQ(be32(20), 712u);
  EXPECT_EQ(png[24], 8) << "bit depth";
  EXPECT_EQ(png[25], 6) << "colour type RGBA";
}

}  // namespace
}  // namespace larkpost::assets
