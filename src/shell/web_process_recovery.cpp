#include "shell/web_process_recovery.h"

#include "shell/crash_limit.h"

namespace larkpost::shell {

namespace {

constexpr const char* kDataKey = "larkpost-web-process-recovery";

// The splash page's own way of showing its retry panel.
constexpr const char* kShowRetryPanel =
    R"(document.getElementById("fallback").style.display = "block";)";

struct Recovery {
  std::string splash_url;
  CrashLimit limit;
  // The splash page shows its retry panel and may not hand over until the user retries.
  bool holding = false;
};

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    return;
  }
  auto* recovery = static_cast<Recovery*>(data);
  if (recovery->limit.on_crash(CrashLimit::Clock::now()) == AfterCrash::offer_retry) {
    recovery->holding = true;
    webkit_web_view_load_uri(view, recovery->splash_url.c_str());
    return;
  }
  // A fresh load of the address rather than a reload: a page that came from a form must not
  // post it again. A process lost before its first page committed starts over on the splash page.
  const gchar* uri = webkit_web_view_get_uri(view);
  const bool showed_page = uri != nullptr && *uri != '\0' && g_strcmp0(uri, "about:blank") != 0;
  webkit_web_view_load_uri(view, showed_page ? uri : recovery->splash_url.c_str());
}

gboolean hold_on_splash(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
  auto* recovery = static_cast<Recovery*>(data);
  if (!recovery->holding || type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  // "Retry" reloads the splash page, which then hands over as it does at start-up.
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD) {
    recovery->holding = false;
    return FALSE;
  }
  const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (g_strcmp0(target, recovery->splash_url.c_str()) == 0) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void show_retry_panel(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* recovery = static_cast<Recovery*>(data);
  if (!recovery->holding || event != WEBKIT_LOAD_FINISHED ||
      g_strcmp0(webkit_web_view_get_uri(view), recovery->splash_url.c_str()) != 0) {
    return;
  }
  webkit_web_view_evaluate_javascript(view, kShowRetryPanel, -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace

void recover_lost_web_processes(WebKitWebView* view, std::string splash_url) {
  auto* recovery = new Recovery{std::move(splash_url), {}, false};
  // The view owns the state, so no handler outlives it.
  g_object_set_data_full(G_OBJECT(view), kDataKey, recovery,
                         [](gpointer data) { delete static_cast<Recovery*>(data); });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), recovery);
  g_signal_connect(view, "decide-policy", G_CALLBACK(hold_on_splash), recovery);
  g_signal_connect(view, "load-changed", G_CALLBACK(show_retry_panel), recovery);
}

void release_retry_hold(WebKitWebView* view) {
  if (auto* recovery = static_cast<Recovery*>(g_object_get_data(G_OBJECT(view), kDataKey))) {
    recovery->holding = false;
  }
}

}  // namespace larkpost::shell
