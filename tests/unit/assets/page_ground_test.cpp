#include "core/assets/page_ground.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace larkpost::assets {
namespace {

struct Declared {
  std::string_view style;
  std::optional<PageGround> ground;
};

class PageGroundOfStyle : public ::testing::TestWithParam<Declared> {};

TEST_P(PageGroundOfStyle, ReadsBothSchemesOrNothing) {
  EXPECT_EQ(page_ground(GetParam().style), GetParam().ground) << GetParam().style;
}

constexpr PageGround kGround{{0xFB, 0xF8, 0xF1}, {0x13, 0x18, 0x25}};

INSTANTIATE_TEST_SUITE_P(
    Cases, PageGroundOfStyle,
    ::testing::Values(
        Declared{":root { --paper: #FBF8F1; --paper-dark: #131825; }", kGround},
        Declared{":root{--paper-dark:#131825;--paper:#fbf8f1}", kGround},
        Declared{":root{--paper-dark:#131825 ;--paper:#fbf8f1 ;}", kGround},
        // The first declaration counts; uses of the property are not declarations.
        Declared{"a { background: var(--paper); } :root { --paper: #FBF8F1; --paper-dark: "
                 "#131825; } b { --paper: #000000; }",
                 kGround},
        Declared{":root { --paper: #FBF8F1; }", std::nullopt},
        Declared{":root { --paper-dark: #131825; }", std::nullopt},
        Declared{":root { --paper: #FBF8F; --paper-dark: #131825; }", std::nullopt},
        Declared{":root { --paper: #FBF8F1A0; --paper-dark: #131825; }", std::nullopt},
        Declared{":root { --paper: #FBF8G1; --paper-dark: #131825; }", std::nullopt},
        Declared{":root { --paper: white; --paper-dark: #131825; }", std::nullopt},
        Declared{":root { --paper: #FBF8F1; --paper-dark: #131825", std::nullopt},
        Declared{"", std::nullopt}));

}  // namespace
}  // namespace larkpost::assets
