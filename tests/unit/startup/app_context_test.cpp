#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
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

TEST(ConfigRecord, DescribesTheProductAndItsMainWindow) {
  const auto record = make_config_record();
  EXPECT_EQ(record.product_name, "Larkpost");
  EXPECT_EQ(record.identifier, "com.brisklane.larkpost");
  EXPECT_EQ(record.version, build::kVersion);
  ASSERT_EQ(record.windows.size(), 1u);
  const auto& main = record.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Larkpost");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 960);
  EXPECT_EQ(main.min_height, 640);
  EXPECT_FALSE(main.max_width.has_value());
  EXPECT_EQ(main.user_agent, "LarkpostDesktop/" + std::string(build::kVersion) + " (Perch 2)");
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

TEST(AppContext, HoldsTheWindowIconAtTheWindowManagersSizesScaledFromTheFullIcon) {
  const auto context = build_app_context();
  const auto& list = context.window_icon_list;
  std::vector<int> sides;
  for (const auto& icon : list) {
    EXPECT_EQ(icon.width, icon.height);
    EXPECT_EQ(icon.rgba.size(), static_cast<std::size_t>(icon.width) * icon.height * 4);
    sides.push_back(icon.width);
  }
  EXPECT_EQ(sides, (std::vector<int>{128, 64, 48, 32, 16}));

  // Each size is the one before it scaled down, starting from the full icon.
  const auto& full = context.window_icon;
  GdkPixbuf* previous =
      gdk_pixbuf_new_from_data(full.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, full.width,
                               full.height, full.width * 4, nullptr, nullptr);
  for (const auto& icon : list) {
    GdkPixbuf* scaled =
        gdk_pixbuf_scale_simple(previous, icon.width, icon.height, GDK_INTERP_BILINEAR);
    g_object_unref(previous);
    ASSERT_EQ(gdk_pixbuf_get_rowstride(scaled), icon.width * 4);
    const auto* pixels = gdk_pixbuf_read_pixels(scaled);
    EXPECT_TRUE(std::equal(icon.rgba.begin(), icon.rgba.end(), pixels)) << icon.width;
    previous = scaled;
  }
  g_object_unref(previous);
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
