#include "core/instance/second_instance_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "support/fake_runtime.h"

namespace larkpost::instance {
namespace {

// The requests a window received, spelt out for comparison.
std::vector<std::string> describe(
    const std::vector<std::pair<std::string, runtime::WindowRequest>>& requests) {
  std::vector<std::string> described;
  for (const auto& [label, request] : requests) {
    std::string text = label + ":";
    if (std::holds_alternative<runtime::request::Show>(request)) {
      text += "show";
    } else if (std::holds_alternative<runtime::request::Focus>(request)) {
      text += "focus";
    } else if (const auto* navigate = std::get_if<runtime::request::Navigate>(&request)) {
      text += "navigate " + navigate->url;
    } else {
      text += "other";
    }
    described.push_back(text);
  }
  return described;
}

TEST(SecondInstanceHandler, ShowsFocusesAndNavigatesTheMainWindow) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> requests;
  };
  const Case cases[] = {
      {{"/usr/bin/larkpost-desktop", "larkpost://inbox"},
       {"main:show", "main:focus", "main:navigate https://mail.example.test/inbox"}},
      {{"/usr/bin/larkpost-desktop", "LARKPOST://inbox"}, {"main:show", "main:focus"}},
      {{"/usr/bin/larkpost-desktop"}, {"main:show", "main:focus"}},
      {{"x", "larkpost://\");alert(1);(\""},
       {"main:show", "main:focus", "main:navigate https://mail.example.test/\");alert(1);(\""}},
  };
  const auto handler = second_instance_handler("https://mail.example.test");
  for (const Case& c : cases) {
    larkpost::testing::FakeApp app;
    app.runtime->windows = {"main"};
    handler(app.handle, c.argv, "/home/user");
    EXPECT_EQ(describe(app.runtime->requests), c.requests) << c.argv.back();
  }
}

TEST(SecondInstanceHandler, DropsTheCallWhileThereIsNoMainWindow) {
  larkpost::testing::FakeApp app;
  // A window does exist, but under another label, so the handler must look for "main" and not take
  // whichever window is there.
  app.runtime->windows = {"other"};
  second_instance_handler("https://mail.example.test")(app.handle, {"x", "larkpost://inbox"}, "");
  EXPECT_TRUE(app.runtime->requests.empty());
}

}  // namespace
}  // namespace larkpost::instance
