#include "gui/web_process_recovery.h"

#include "core/window/crash_limit.h"

namespace larkpost::gui {

namespace {

constexpr const char* kDataKey = "larkpost-web-process-recovery";

// The splash page's own call for its retry panel.
constexpr const char* kOfferRetry = "offerRetry();";

struct Recovery {
  window::SplashHold& hold;
  window::CrashLimit limit;
};

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    return;
  }
  auto* recovery = static_cast<Recovery*>(data);
  const std::string& splash_url = recovery->hold.splash_url;
  if (recovery->limit.on_crash(window::CrashLimit::Clock::now()) ==
      window::AfterCrash::offer_retry) {
    recovery->hold.holding = true;
    webkit_web_view_load_uri(view, splash_url.c_str());
    return;
  }
  // A fresh load of the address rather than a reload: a page that came from a form must not
  // post it again. A process lost before its first page committed starts over on the splash page.
  const gchar* uri = webkit_web_view_get_uri(view);
  const bool showed_page = uri != nullptr && *uri != '\0' && g_strcmp0(uri, "about:blank") != 0;
  webkit_web_view_load_uri(view, showed_page ? uri : splash_url.c_str());
}

void offer_retry(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  const window::SplashHold& hold = static_cast<Recovery*>(data)->hold;
  if (!hold.holding || event != WEBKIT_LOAD_FINISHED ||
      g_strcmp0(webkit_web_view_get_uri(view), hold.splash_url.c_str()) != 0) {
    return;
  }
  webkit_web_view_evaluate_javascript(view, kOfferRetry, -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace

void recover_lost_web_processes(WebKitWebView* view, window::SplashHold& hold) {
  auto* recovery = new Recovery{hold, {}};
  // The view owns the state, so no handler outlives it.
  g_object_set_data_full(G_OBJECT(view), kDataKey, recovery,
                         [](gpointer data) { delete static_cast<Recovery*>(data); });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), recovery);
  g_signal_connect(view, "load-changed", G_CALLBACK(offer_retry), recovery);
}

}  // namespace larkpost::gui
