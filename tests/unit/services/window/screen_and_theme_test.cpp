#include <gtest/gtest.h>

#include "services/window/screen_geometry.h"
#include "services/window/theme.h"

namespace larkpost::services::window {
namespace {

TEST(MonitorJson, GivesPhysicalPixelsAndNullForANamelessMonitor) {
  const MonitorInfo monitor{
      .name = std::nullopt,
      .geometry = {1920, 0, 1280, 720},
      .work_area = {1920, 32, 1280, 688},
      .scale = 2,
  };
  EXPECT_EQ(monitor_json(monitor), nlohmann::json::parse(R"({
    "name": null,
    "size": {"width": 2560, "height": 1440},
    "position": {"x": 3840, "y": 0},
    "scaleFactor": 2,
    "workArea": {"position": {"x": 3840, "y": 64}, "size": {"width": 2560, "height": 1376}}
  })"));
  MonitorInfo named;
  named.name = "DELL U2720Q";
  EXPECT_EQ(monitor_json(named)["name"], "DELL U2720Q");
}

TEST(ScreenRect, ContainsItsTopLeftButNotItsFarEdges) {
  const ScreenRect rect{10, 20, 100, 50};
  EXPECT_TRUE(contains(rect, 10, 20));
  EXPECT_TRUE(contains(rect, 109.5, 69.5));
  EXPECT_FALSE(contains(rect, 110, 30));
  EXPECT_FALSE(contains(rect, 50, 70));
  EXPECT_FALSE(contains(rect, 9.9, 30));
}

TEST(Theme, WindowSettingWinsOverTheDesktop) {
  const struct {
    std::optional<runtime::Theme> window;
    bool prefer_dark;
    std::string gtk_theme;
    std::string expected;
  } cases[] = {
      {std::nullopt, false, "Adwaita", "light"},
      {std::nullopt, true, "Adwaita", "dark"},
      {std::nullopt, false, "Adwaita-dark", "dark"},
      {std::nullopt, false, "Yaru:DARK", "dark"},
      {std::nullopt, false, "darkness", "light"},
      {runtime::Theme::light, true, "Adwaita-dark", "light"},
      {runtime::Theme::dark, false, "Adwaita", "dark"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(theme_name(c.window, c.prefer_dark, c.gtk_theme), c.expected) << c.gtk_theme;
  }
}

}  // namespace
}  // namespace larkpost::services::window
