// Runs against a real GTK window on the test display (Xvfb under `make test`); skipped when no
// display can be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "services/tray/tray_service.h"
#include "services/webview/webview_service.h"
#include "services/window/gui/window_service.h"
#include "support/service_call.h"

namespace larkpost::services::window {
namespace {

using testing::call;

// Windows by label, without web views or a status-area icon.
class FakeWindowAccess : public gui::WindowAccess {
 public:
  std::map<std::string, GtkWindow*, std::less<>> windows;

  GtkWindow* gtk_window(std::string_view label) const override {
    auto found = windows.find(label);
    return found == windows.end() ? nullptr : found->second;
  }
  WebKitWebView* web_view(std::string_view) const override { return nullptr; }
  std::vector<std::string> window_labels() const override {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows) {
      labels.push_back(label);
    }
    return labels;
  }
  gui::Tray* tray() override { return nullptr; }
};

class WindowServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) {
      GTEST_SKIP() << "no display";
    }
    window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window, "Larkpost");
    gtk_window_set_default_size(window, 640, 480);
    gtk_window_set_resizable(window, FALSE);
    access.windows["main"] = window;

    runtime::WindowConfig config;
    config.minimizable = false;
    app.runtime->ctx.config.windows = {config};
  }
  void TearDown() override {
    if (window != nullptr) {
      gtk_widget_destroy(GTK_WIDGET(window));
    }
  }

  larkpost::testing::FakeApp app;
  FakeWindowAccess access;
  GtkWindow* window = nullptr;
  std::unique_ptr<runtime::Service> service = make_window_service(access);
};

TEST_F(WindowServiceTest, ReadsTheCallingWindow) {
  const struct {
    std::string command;
    nlohmann::json expected;
  } cases[] = {
      {"title", "Larkpost"},         {"inner_size", {{"width", 640}, {"height", 480}}},
      {"is_resizable", false},       {"is_maximizable", false},
      {"is_minimizable", false},     {"is_closable", true},
      {"is_decorated", true},        {"is_enabled", true},
      {"is_visible", false},         {"is_maximized", false},
      {"is_minimized", false},       {"is_fullscreen", false},
      {"is_always_on_top", false},   {"scale_factor", 1},
      {"activity_name", nullptr},    {"scene_identifier", nullptr},
      {"get_all_windows", {"main"}},
  };
  for (const auto& c : cases) {
    auto outcome = call(*service, app, c.command);
    ASSERT_TRUE(outcome.handled) << c.command;
    ASSERT_TRUE(outcome.ok()) << c.command << ": " << outcome.error();
    EXPECT_EQ(outcome.json(), c.expected) << c.command;
  }
  const auto theme = call(*service, app, "theme").json();
  EXPECT_TRUE(theme == "light" || theme == "dark") << theme;
}

TEST_F(WindowServiceTest, DescribesTheMonitorsOfTheDisplay) {
  gtk_widget_show_all(GTK_WIDGET(window));
  auto monitors = call(*service, app, "available_monitors").json();
  ASSERT_FALSE(monitors.empty());
  const auto& first = monitors[0];
  for (const char* key : {"name", "size", "position", "scaleFactor", "workArea"}) {
    EXPECT_TRUE(first.contains(key)) << key;
  }
  const int x = first["position"]["x"].get<int>() + 1;
  const int y = first["position"]["y"].get<int>() + 1;
  EXPECT_EQ(call(*service, app, "monitor_from_point", {{"x", x}, {"y", y}}).json(), first);
  EXPECT_EQ(call(*service, app, "monitor_from_point", {{"x", -100000}, {"y", 0}}).json(), nullptr);
  EXPECT_EQ(call(*service, app, "current_monitor").json(), first);
  EXPECT_TRUE(call(*service, app, "cursor_position").json().contains("x"));
  EXPECT_TRUE(call(*service, app, "outer_size").json()["width"].get<int>() >= 640);
}

TEST_F(WindowServiceTest, NamesAnotherWindowByLabel) {
  EXPECT_EQ(call(*service, app, "title", {{"label", "main"}}).json(), "Larkpost");
  EXPECT_EQ(call(*service, app, "title", {{"label", "other"}}).error(), "window other not found");
  EXPECT_TRUE(call(*service, app, "title", {{"label", 3}})
                  .error()
                  .starts_with("invalid args `label` for command `title`: "));
  EXPECT_EQ(call(*service, app, "monitor_from_point", {{"x", 1}}).error(),
            "command monitor_from_point missing required key y");
}

TEST_F(WindowServiceTest, ToggleMaximizeLeavesAWindowThatMayNotBeMaximised) {
  EXPECT_EQ(call(*service, app, "internal_toggle_maximize").json(), nullptr);
  EXPECT_EQ(call(*service, app, "is_maximized").json(), false);
  EXPECT_FALSE(call(*service, app, "start_dragging").handled);
}

TEST(AbsentObjects, WebviewAndTrayAnswerWhenTheirObjectsAreAbsent) {
  larkpost::testing::FakeApp app;
  FakeWindowAccess access;
  auto webview = webview::make_webview_service(access);
  EXPECT_EQ(call(*webview, app, "get_all_webviews").json(), nlohmann::json::array());
  EXPECT_EQ(call(*webview, app, "webview_size").error(), "webview main not found");
  EXPECT_EQ(call(*webview, app, "internal_toggle_devtools").error(), "webview main not found");

  auto tray = tray::make_tray_service(access);
  ASSERT_TRUE(tray->initialise(app.handle, nullptr));
  EXPECT_EQ(call(*tray, app, "new").error(), "the status-area icon is not available");
  EXPECT_EQ(call(*tray, app, "get_by_id", {{"id", "main"}}).json(), nullptr);
  EXPECT_EQ(call(*tray, app, "set_title", {{"id", "main"}, {"title", "x"}}).error(),
            "tray main not found");
  EXPECT_EQ(call(*tray, app, "set_title", nlohmann::json::object()).error(),
            "command set_title missing required key id");
  EXPECT_EQ(call(*tray, app, "new", {{"options", {{"menu", 4}}}}).error(),
            "the status-area icon has no menus");
}

}  // namespace
}  // namespace larkpost::services::window
