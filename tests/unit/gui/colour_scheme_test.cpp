#include "gui/colour_scheme.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_name.h"

namespace larkpost::gui {
namespace {

struct Setting {
  std::string text;  // the value in GVariant text form, as the portal would send it
  std::optional<bool> dark;
};

class PreferDarkTheme : public ::testing::TestWithParam<Setting> {};

TEST_P(PreferDarkTheme, FollowsThePortalsColourScheme) {
  const Setting& c = GetParam();
  GError* error = nullptr;
  GVariant* value = g_variant_parse(nullptr, c.text.c_str(), nullptr, nullptr, &error);
  ASSERT_NE(value, nullptr) << error->message;
  g_variant_ref_sink(value);
  EXPECT_EQ(prefer_dark_theme(value), c.dark) << c.text;
  g_variant_unref(value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PreferDarkTheme,
    ::testing::Values(
        // "ReadOne" and "SettingChanged" wrap the number once, "Read" twice.
        Setting{"<uint32 1>", true}, Setting{"<<uint32 1>>", true}, Setting{"uint32 1", true},
        Setting{"<uint32 0>", false}, Setting{"<<uint32 0>>", false}, Setting{"<uint32 2>", false},
        Setting{"<uint32 7>", false},
        // Values of another type are not understood: GTK keeps its own preference.
        Setting{"<int32 1>", std::nullopt}, Setting{"<'dark'>", std::nullopt},
        Setting{"<true>", std::nullopt}, Setting{"<(uint32 1,)>", std::nullopt}),
    [](const ::testing::TestParamInfo<Setting>& info) {
      return larkpost::testing::case_name(info.index, info.param.text);
    });

struct Theme {
  bool prefer_dark;
  std::string name;
  bool dark;
};

class PagesShownDark : public ::testing::TestWithParam<Theme> {};

// As WebKit decides the pages' prefers-color-scheme, so that the window's ground matches the page.
TEST_P(PagesShownDark, ByThePreferenceOrTheThemesName) {
  const Theme& c = GetParam();
  EXPECT_EQ(pages_shown_dark(c.prefer_dark, c.name), c.dark) << c.prefer_dark << " " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Values, PagesShownDark,
    ::testing::Values(Theme{false, "Adwaita", false}, Theme{true, "Adwaita", true},
                      Theme{false, "Adwaita-dark", true}, Theme{false, "Yaru-Dark", true},
                      Theme{false, "Darkness", false}, Theme{false, "Adwaita:dark", false},
                      Theme{false, "", false}, Theme{true, "", true}));

}  // namespace
}  // namespace larkpost::gui
