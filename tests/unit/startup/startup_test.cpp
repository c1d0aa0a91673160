#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "startup/fatal.h"
#include "startup/startup.h"
#include "support/fake_runtime.h"

namespace larkpost::startup {
namespace {

// What a request asks of the window, in the words of the start-up's description.
std::string described(const runtime::WindowRequest& request) {
  struct {
    std::string operator()(const runtime::request::Center&) const { return "centre"; }
    std::string operator()(const runtime::request::Show&) const { return "show"; }
    std::string operator()(const runtime::request::Unminimize&) const { return "unminimize"; }
    std::string operator()(const runtime::request::Focus&) const { return "focus"; }
    std::string operator()(const runtime::request::KeepAbove& above) const {
      return above.on ? "keep-above on" : "keep-above off";
    }
    std::string operator()(const runtime::request::Eval&) const { return "eval"; }
    std::string operator()(const runtime::request::Navigate&) const { return "navigate"; }
  } describe;
  return std::visit(describe, request);
}

// The window comes up in the middle of its monitor, over the others (keep-above on then off
// raises it and leaves it an ordinary window), with the keyboard focus.
TEST(PresentMainWindow, CentresShowsFocusesAndRaisesItInOrder) {
  testing::FakeApp app;
  app.runtime->windows.insert("main");
  present_main_window(app.handle);
  std::vector<std::string> requests;
  for (const auto& [label, request] : app.runtime->requests) {
    requests.push_back(label + ": " + described(request));
  }
  EXPECT_EQ(requests, (std::vector<std::string>{"main: centre", "main: show", "main: unminimize",
                                                "main: focus", "main: keep-above on",
                                                "main: keep-above off"}));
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
