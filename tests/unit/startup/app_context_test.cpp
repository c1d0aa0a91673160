#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "build_settings.h"
#include "core/assets/asset_source.h"
#include "core/support/test_events.h"
#include "startup/app_context.h"
#include "startup/configuration.h"
#include "startup/context_thread.h"
#include "startup/service_origin.h"

namespace larkpost::startup {
namespace {

// The main window's size, limits, title, first page and user agent are checked where they act: the
// window the program opens (e2e_startup) and the requests its web view sends (e2e_splash).
TEST(ConfigRecord, DescribesTheProductAndItsOneWindow) {
  const auto record = make_config_record();
  EXPECT_EQ(record.product_name, "Larkpost");
  EXPECT_EQ(record.identifier, "com.brisklane.larkpost");
  EXPECT_EQ(record.version, build::kVersion);
  ASSERT_EQ(record.windows.size(), 1u);
  EXPECT_EQ(record.windows.front().label, "main");
  EXPECT_EQ(record.build.dev_url, std::string(build::kServiceOrigin) + "/");
  EXPECT_FALSE(record.security.freeze_prototype);
}

TEST(ServiceOrigin, IsTheBuildSettingUnlessATestBuildIsGivenAnother) {
  const std::string build_origin = build::kServiceOrigin;
  const std::string given = "http://127.0.0.1:40001";
  EXPECT_EQ(service_origin(nullptr), build_origin);
  EXPECT_EQ(service_origin(""), build_origin);
  EXPECT_EQ(service_origin(given.c_str()), support::kTestHooks ? given : build_origin);
}

// The update endpoint and the development URL (which the splash page's target is taken from)
// follow the origin of the run together.
TEST(ConfigRecord, TakesEveryUseOfTheOriginFromTheRun) {
  const std::string origin =
      support::kTestHooks ? "http://127.0.0.1:40001" : std::string(build::kServiceOrigin);
  ::setenv("LARKPOST_TEST_SERVICE_ORIGIN", "http://127.0.0.1:40001", 1);
  const auto record = make_config_record();
  ::unsetenv("LARKPOST_TEST_SERVICE_ORIGIN");
  EXPECT_EQ(record.build.dev_url, origin + "/");
  EXPECT_EQ(record.plugins.at("updater").at("endpoints"),
            nlohmann::json::array({origin + "/desktop/latest.json"}));
}

TEST(ConfigRecord, CarriesTheServiceSections) {
  const auto plugins = make_config_record().plugins;
  const auto& updater = plugins.at("updater");
  EXPECT_EQ(updater.at("endpoints"),
            nlohmann::json::array({std::string(build::kServiceOrigin) + "/desktop/latest.json"}));
  EXPECT_EQ(updater.at("pubkey").get<std::string>().size(), 152u);
  EXPECT_EQ(updater.contains("dangerousInsecureTransportProtocol"),
            build::kUpdaterInsecureTransport);
  EXPECT_EQ(plugins.at("deep-link").at("desktop").at("schemes"),
            nlohmann::json::array({"larkpost"}));
}

TEST(AppContext, HoldsTheDecodedIconAndTheAssetTable) {
  const auto context = build_app_context();
  EXPECT_EQ(context.window_icon.width, 512);
  EXPECT_EQ(context.window_icon.height, 512);
  EXPECT_EQ(context.window_icon.rgba.size(), 512u * 512u * 4u);
  ASSERT_GE(context.window_icon.png.size(), 8u);
  EXPECT_EQ(context.window_icon.png[1], 'P');
  ASSERT_NE(context.assets, nullptr);
  EXPECT_NE(context.assets->find("/index.html"), nullptr);
  EXPECT_EQ(context.package_info.package_name, "larkpost-desktop");
}

// A few pixels of each size of the product icon, read once from a build whose icons were looked at
// (a transparent corner, the mark's colours inside): each size is scaled from the one before it,
// starting from the full icon, which leaves the 16-pixel icon's corner faintly coloured.
struct KnownPixel {
  int side;
  int x;
  int y;
  std::array<std::uint8_t, 4> rgba;
};

constexpr KnownPixel kWindowIconPixels[] = {
    {512, 0, 0, {0, 0, 0, 0}},
    {512, 256, 256, {21, 173, 167, 255}},
    {512, 128, 256, {23, 146, 169, 255}},
    {512, 384, 384, {120, 172, 97, 255}},
    {512, 64, 64, {58, 113, 184, 255}},
    {128, 0, 0, {0, 0, 0, 0}},
    {128, 64, 64, {21, 174, 167, 255}},
    {128, 64, 25, {48, 153, 178, 255}},
    {128, 96, 96, {121, 172, 95, 255}},
    {64, 0, 0, {0, 0, 0, 0}},
    {64, 32, 32, {21, 174, 167, 255}},
    {64, 48, 48, {188, 213, 174, 255}},
    {64, 8, 8, {57, 114, 184, 255}},
    {48, 0, 0, {0, 0, 0, 0}},
    {48, 24, 24, {42, 181, 175, 255}},
    {48, 36, 36, {198, 219, 186, 255}},
    {48, 6, 6, {56, 114, 183, 255}},
    {32, 0, 0, {0, 0, 0, 0}},
    {32, 16, 16, {116, 206, 202, 255}},
    {32, 24, 24, {217, 230, 208, 255}},
    {32, 8, 16, {22, 148, 168, 255}},
    {16, 0, 0, {64, 104, 186, 6}},
    {16, 8, 8, {194, 233, 231, 255}},
    {16, 12, 12, {222, 232, 210, 255}},
    {16, 4, 8, {22, 151, 168, 255}},
};

std::array<std::uint8_t, 4> pixel_at(const runtime::Image& icon, int x, int y) {
  const auto at = (static_cast<std::size_t>(y) * icon.width + x) * 4;
  return {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
}

TEST(AppContext, HoldsTheWindowIconAtTheWindowManagersSizesScaledFromTheFullIcon) {
  const auto context = build_app_context();
  std::vector<const runtime::Image*> icons = {&context.window_icon};
  std::vector<int> sides;
  for (const auto& icon : context.window_icon_list) {
    EXPECT_EQ(icon.width, icon.height);
    EXPECT_EQ(icon.rgba.size(), static_cast<std::size_t>(icon.width) * icon.height * 4);
    sides.push_back(icon.width);
    icons.push_back(&icon);
  }
  ASSERT_EQ(sides, (std::vector<int>{128, 64, 48, 32, 16}));
  for (const KnownPixel& known : kWindowIconPixels) {
    const auto icon = std::ranges::find(icons, known.side, &runtime::Image::width);
    ASSERT_NE(icon, icons.end()) << known.side;
    EXPECT_EQ(pixel_at(**icon, known.x, known.y), known.rgba)
        << known.side << " px icon at " << known.x << "," << known.y;
  }
}

// The status area gets the icon at its own size, as a file's bytes, with the same pixels decoded.
TEST(AppContext, HoldsTheTrayIconAtTheStatusAreasSizeAsPngAndPixels) {
  const auto context = build_app_context();
  const auto& tray = context.tray_icon;
  EXPECT_EQ(tray.width, 128);
  EXPECT_EQ(tray.height, 128);
  ASSERT_EQ(tray.rgba.size(), 128u * 128u * 4u);

  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, tray.png.data(), tray.png.size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_EQ(gdk_pixbuf_get_width(decoded), 128);
  ASSERT_EQ(gdk_pixbuf_get_height(decoded), 128);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(decoded));
  ASSERT_EQ(gdk_pixbuf_get_rowstride(decoded), 128 * 4);
  const auto* pixels = gdk_pixbuf_read_pixels(decoded);
  EXPECT_TRUE(std::equal(tray.rgba.begin(), tray.rgba.end(), pixels));
  g_object_unref(loader);
  // Drawn at this size from the icon set, not scaled from the window's icon.
  EXPECT_EQ(pixel_at(tray, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(tray, 64, 64), (std::array<std::uint8_t, 4>{21, 174, 167, 255}));
  EXPECT_EQ(pixel_at(tray, 96, 96), (std::array<std::uint8_t, 4>{125, 174, 100, 255}));
}

TEST(ContextThread, BuildsOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  bool other_thread = false;
  const pthread_t caller = pthread_self();
  auto built = build_on_thread([&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    other_thread = !pthread_equal(caller, pthread_self());
    return runtime::Context{};
  });
  ASSERT_TRUE(built);
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(stack, kContextThreadStack);
}

}  // namespace
}  // namespace larkpost::startup
