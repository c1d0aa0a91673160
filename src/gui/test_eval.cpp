#include "gui/test_eval.h"

#if LARKPOST_TEST_HOOKS

#include <string>
#include <vector>

namespace larkpost::gui {

namespace {

constexpr const char* kErrorName = "com.brisklane.larkpost.Test.Error";
constexpr const char* kDataKey = "larkpost-test-evals";

// One Eval call, owned by WebKit's callback; `invocation` is null once the call has been answered.
struct EvalCall {
  GDBusMethodInvocation* invocation;
  // The frame committed another document while the call ran.
  bool overlapped_commit = false;
};

// Every call awaits its script's value, and a call caught in a document just as the frame leaves it
// (as a test polling the page while a link is followed can be) never settles: the document waits,
// suspended, in the back-forward cache, and WebKit gives up on the call only once the document is
// collected, which can take minutes. A call still running when the frame commits another document
// may also have run in the new one, where it answers within moments; those still unanswered this
// long after the commit are answered with an error.
constexpr guint kLeftDocumentGraceMs = 2000;

// The calls of one web view whose scripts have not settled yet.
struct PendingEvals {
  std::vector<EvalCall*> calls;
  guint give_up_source = 0;

  PendingEvals() = default;
  PendingEvals(const PendingEvals&) = delete;
  PendingEvals& operator=(const PendingEvals&) = delete;
  ~PendingEvals() {
    if (give_up_source != 0) {
      g_source_remove(give_up_source);
    }
  }
};

gboolean give_up_on_left_documents(gpointer data) {
  auto* pending = static_cast<PendingEvals*>(data);
  pending->give_up_source = 0;
  std::erase_if(pending->calls, [](EvalCall* call) {
    if (!call->overlapped_commit) {
      return false;
    }
    g_dbus_method_invocation_return_dbus_error(call->invocation, kErrorName,
                                               "the page left the document the script ran in");
    call->invocation = nullptr;
    return true;
  });
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* pending = static_cast<PendingEvals*>(data);
  if (event != WEBKIT_LOAD_COMMITTED || pending->calls.empty()) {
    return;
  }
  for (EvalCall* call : pending->calls) {
    call->overlapped_commit = true;
  }
  if (pending->give_up_source != 0) {
    g_source_remove(pending->give_up_source);
  }
  pending->give_up_source = g_timeout_add(kLeftDocumentGraceMs, give_up_on_left_documents, pending);
}

PendingEvals& pending_evals(WebKitWebView* view) {
  auto* pending = static_cast<PendingEvals*>(g_object_get_data(G_OBJECT(view), kDataKey));
  if (pending == nullptr) {
    pending = new PendingEvals;
    // The view owns the list, so no handler outlives it.
    g_object_set_data_full(G_OBJECT(view), kDataKey, pending,
                           [](gpointer data) { delete static_cast<PendingEvals*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), pending);
  }
  return *pending;
}

void eval_finished(GObject* view, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<EvalCall*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (call->invocation != nullptr) {
    std::erase(pending_evals(WEBKIT_WEB_VIEW(view)).calls, call);
    if (value == nullptr) {
      g_dbus_method_invocation_return_dbus_error(call->invocation, kErrorName, error->message);
    } else {
      gchar* text = jsc_value_to_string(value);
      g_dbus_method_invocation_return_value(call->invocation, g_variant_new("(s)", text));
      g_free(text);
    }
  }
  g_clear_error(&error);
  g_clear_object(&value);
  delete call;
}

}  // namespace

void answer_eval(WebKitWebView* view, const char* script, GDBusMethodInvocation* invocation) {
  const std::string body =
      std::string("const __value = await (async () => {\n") + script +
      "\n})();\nreturn JSON.stringify(__value === undefined ? null : __value);";
  auto* call = new EvalCall{invocation};
  pending_evals(view).calls.push_back(call);
  webkit_web_view_call_async_javascript_function(view, body.c_str(),
                                                 static_cast<gssize>(body.size()), nullptr, nullptr,
                                                 nullptr, nullptr, eval_finished, call);
}

}  // namespace larkpost::gui

#endif
