/*
 * Hooks into WebKit's policy decisions and turns a top-frame response into a download when its
 * MIME type calls for it. Returning FALSE leaves the decision to WebKit's default handling; TRUE
 * says it has been made here.
 */
#include "shell/document_policy.h"

#include "shell/web_page_type.h"

namespace larkpost::shell {

namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // Must come before the cast below, which is valid for response decisions alone.
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return FALSE;
  }
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) {
    return FALSE;
  }
  const char* mime_type =
      webkit_uri_response_get_mime_type(webkit_response_policy_decision_get_response(response));
  // A response without a MIME type is judged as an empty one, since a null pointer cannot become a
  // string.
  if (!download_instead_of_showing(mime_type != nullptr ? mime_type : "")) {
    return FALSE;
  }
  webkit_policy_decision_download(decision);
  return TRUE;
}

}  // namespace

void download_documents_that_are_not_pages(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace larkpost::shell
