#include "core/window/navigation_policy.h"

#include "core/window/web_page_type.h"

namespace larkpost::window {

NavigationDecision decide_navigation(const NavigationRequest& request, const SplashHold& hold) {
  switch (request.kind) {
    case NavigationRequest::Kind::new_window:
      return {NavigationAction::refuse};
    case NavigationRequest::Kind::response:
      if (request.main_document && request.status < 400 &&
          download_instead_of_showing(request.mime_type)) {
        return {NavigationAction::download};
      }
      return {NavigationAction::proceed};
    case NavigationRequest::Kind::navigation:
      break;
  }
  if (!hold.holding) {
    return {NavigationAction::proceed};
  }
  // "Retry" reloads the splash page, which then hands over as it does at start-up.
  if (request.reload) {
    return {NavigationAction::proceed, true};
  }
  if (request.target == hold.splash_url) {
    return {NavigationAction::proceed};
  }
  return {NavigationAction::refuse};
}

}  // namespace larkpost::window
