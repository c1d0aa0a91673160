#include <gtest/gtest.h>

#include "startup/fatal.h"
#include "startup/startup.h"
#include "support/fake_runtime.h"

namespace larkpost::startup {
namespace {

TEST(PresentMainWindow, CentresShowsFocusesAndRaisesItInOrder) {
  testing::FakeApp app;
  app.runtime->windows.insert("main");
  present_main_window(app.handle);
  const std::vector<runtime::WindowRequest> expected = {
      runtime::request::Center{},        runtime::request::Show{},
      runtime::request::Unminimize{},    runtime::request::Focus{},
      runtime::request::KeepAbove{true}, runtime::request::KeepAbove{false}};
  ASSERT_EQ(app.runtime->requests.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(app.runtime->requests[i].first, "main");
    EXPECT_EQ(app.runtime->requests[i].second.index(), expected[i].index()) << i;
  }
  EXPECT_TRUE(std::get<runtime::request::KeepAbove>(app.runtime->requests[4].second).on);
  EXPECT_FALSE(std::get<runtime::request::KeepAbove>(app.runtime->requests[5].second).on);
}

TEST(PresentMainWindow, DoesNothingWithoutAMainWindow) {
  testing::FakeApp app;
  present_main_window(app.handle);
  EXPECT_TRUE(app.runtime->requests.empty());
}

TEST(Fatal, WritesTheMessageAndExitsWith101) {
  EXPECT_EXIT(fatal("error while building Larkpost: no display"), ::testing::ExitedWithCode(101),
              "error while building Larkpost: no display");
}

}  // namespace
}  // namespace larkpost::startup
