#pragma once

#include <string>
#include <string_view>

namespace larkpost::window {

// What WebKit asks a window's web view before it acts.
struct NavigationRequest {
  enum class Kind {
    navigation,  // a frame is about to load `target`
    new_window,  // a page asks for a new window
    response,    // a response arrived; `main_document`, `status` and `mime_type` describe it
  };
  Kind kind = Kind::navigation;
  std::string_view target;
  bool reload = false;
  bool main_document = false;
  unsigned status = 0;  // the response's HTTP status, 0 for a response of no HTTP
  std::string_view mime_type;
};

// What the window does with a request.
enum class NavigationAction {
  proceed,   // WebKit goes on as it would
  refuse,    // nothing happens
  download,  // the response is saved as a download instead of being shown
};

// While the splash page holds (after the web process kept being lost) it may load only itself,
// and a reload (the page's "Retry") ends the hold.
struct SplashHold {
  bool holding = false;
  std::string splash_url;
};

struct NavigationDecision {
  NavigationAction action = NavigationAction::proceed;
  bool release_hold = false;

  friend bool operator==(const NavigationDecision&, const NavigationDecision&) = default;
};

// The one navigation policy of the application's windows: no page opens a window, documents that
// are not web pages are saved rather than shown (but never an error answer, such as a proxy's
// empty 502, which is the server's failure and not a file), and a holding splash page stays until
// its retry.
[[nodiscard]] NavigationDecision decide_navigation(const NavigationRequest& request,
                                                   const SplashHold& hold);

}  // namespace larkpost::window
