#include "core/window/navigation_policy.h"

#include <gtest/gtest.h>

namespace larkpost::window {
namespace {

constexpr const char* kSplash = "app://localhost/index.html";
constexpr const char* kService = "https://mail.larkpost.app/";

NavigationRequest navigation(const char* target, bool reload = false) {
  NavigationRequest request;
  request.target = target;
  request.reload = reload;
  return request;
}

NavigationRequest new_window(const char* target) {
  NavigationRequest request = navigation(target);
  request.kind = NavigationRequest::Kind::new_window;
  return request;
}

NavigationRequest response(const char* mime_type, bool main_document = true,
                           unsigned status = 200) {
  NavigationRequest request;
  request.kind = NavigationRequest::Kind::response;
  request.main_document = main_document;
  request.status = status;
  request.mime_type = mime_type;
  return request;
}

TEST(NavigationPolicy, DecidesEachRequestOnceForTheWholeWindow) {
  struct Case {
    const char* what;
    NavigationRequest request;
    bool holding;
    NavigationDecision expected;
  };
  const NavigationDecision proceed{NavigationAction::proceed};
  const NavigationDecision refuse{NavigationAction::refuse};
  const NavigationDecision download{NavigationAction::download};
  const Case cases[] = {
      {"a page asks for a window", new_window(kService), false, refuse},
      {"a window while holding", new_window(kSplash), true, refuse},
      {"the hand-over", navigation(kService), false, proceed},
      {"a link in the service", navigation("https://elsewhere.example/"), false, proceed},
      {"the hand-over while holding", navigation(kService), true, refuse},
      {"the splash page while holding", navigation(kSplash), true, proceed},
      {"Retry while holding", navigation(kSplash, true), true, {NavigationAction::proceed, true}},
      {"a reload without a hold", navigation(kService, true), false, proceed},
      {"a web page", response("text/html"), false, proceed},
      {"a PDF in the main frame", response("application/pdf"), false, download},
      {"a PDF while holding", response("application/pdf"), true, download},
      {"a PDF in a frame", response("application/pdf", false), false, proceed},
      {"no type at all", response(""), false, proceed},
      {"a proxy's empty 502", response("application/octet-stream", true, 502), false, proceed},
      {"a PDF that is a 404 page", response("application/pdf", true, 404), false, proceed},
      {"a PDF from the file system", response("application/pdf", true, 0), false, download},
  };
  for (const Case& c : cases) {
    const SplashHold hold{c.holding, kSplash};
    EXPECT_EQ(decide_navigation(c.request, hold), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace larkpost::window
