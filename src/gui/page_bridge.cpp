#include "gui/page_bridge.h"

#include <expected>
#include <memory>

#include "core/bridge/message_route.h"
#include "core/bridge/page_input.h"
#include "core/bridge/page_names.h"
#include "core/bridge/page_scripts.h"
#include "core/bridge/scheme_route.h"
#include "core/runtime/channel_store.h"
#include "core/runtime/task.h"
#include "core/support/test_events.h"
#include "gui/scheme_response.h"
#include "gui/web_context.h"

namespace larkpost::gui {

namespace {

bridge::OriginRules origin_rules() {
  const std::string app_url = std::string(kAssetScheme) + "://localhost/";
  return {app_url, app_url, {kAssetScheme, std::string(bridge::names::kIpcScheme)}};
}

// Test builds log every answered call: a refusal that a page does not report leaves no other
// trace for a test to wait for.
void record_answer(const char* route, const std::string& command, const runtime::Answer& answer) {
  if constexpr (support::kTestHooks) {
    nlohmann::json event = {
        {"event", "call"}, {"route", route}, {"cmd", command}, {"ok", answer.ok}};
    const auto* value = std::get_if<nlohmann::ordered_json>(&answer.body);
    if (!answer.ok && value != nullptr && value->is_string()) {
      event["error"] = value->get<std::string>();
    }
    support::record_test_event(std::move(event));
  }
}

// What a page learns of an exception that reached the bridge's edge.
std::string internal_error(const std::string& text) {
  return "internal error: " + text;
}

// A POST's body, read from WebKit's stream on the main loop a chunk at a time, so that a large
// one never holds the loop. Past kMaxPageInputBytes reading stops and what was read is dropped:
// a flood costs the program WebKit's copy of it, and of its own no more than the limit while the
// read lasts.
class BodyRead {
 public:
  using Done = std::function<void(std::expected<std::vector<std::uint8_t>, std::string>)>;

  // Takes the stream's reference.
  static void start(GInputStream* stream, Done done) {
    auto* read = new BodyRead(stream, std::move(done));
    read->next();
  }

 private:
  static constexpr gsize kChunkBytes = 64 * 1024;

  BodyRead(GInputStream* stream, Done done) : stream_(stream), done_(std::move(done)) {}
  ~BodyRead() { g_object_unref(stream_); }

  void next() {
    g_input_stream_read_async(stream_, chunk_.get(), kChunkBytes, G_PRIORITY_DEFAULT, nullptr,
                              on_read, this);
  }

  static void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* read = static_cast<BodyRead*>(data);
    GError* error = nullptr;
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
    if (error != nullptr)
      g_error_free(error);
    // Only keeping the chunk can throw (std::bad_alloc), and it comes before the read ends.
    runtime::run_caught(
        [&] { read->take(got); },
        [read](std::string text) { read->end(std::unexpected(internal_error(text))); });
  }

  void take(gssize got) {
    if (got < 0) {
      end(std::unexpected(std::string("request body could not be read")));
    } else if (got == 0) {
      end(std::move(body_));
    } else if (body_.size() + static_cast<std::size_t>(got) > bridge::kMaxPageInputBytes) {
      end(std::unexpected(bridge::too_large_error("request body")));
    } else {
      body_.insert(body_.end(), chunk_.get(), chunk_.get() + got);
      next();
    }
  }

  // Ends the read, and with it this object and what it read, then hands `body` on.
  void end(std::expected<std::vector<std::uint8_t>, std::string> body) noexcept {
    Done done = std::move(done_);
    delete this;
    done(std::move(body));
  }

  GInputStream* stream_;
  Done done_;
  std::unique_ptr<std::uint8_t[]> chunk_ = std::make_unique<std::uint8_t[]>(kChunkBytes);
  std::vector<std::uint8_t> body_;
};

std::vector<std::pair<std::string, std::string>> read_headers(WebKitURISchemeRequest* request) {
  std::vector<std::pair<std::string, std::string>> headers;
  SoupMessageHeaders* http = webkit_uri_scheme_request_get_http_headers(request);
  if (http == nullptr)
    return headers;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, http);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) {
    // Name and value point into the request's headers, so they are copied. A header sent twice
    // gives two pairs.
    headers.emplace_back(name, value);
  }
  return headers;
}

void finish(WebKitURISchemeRequest* request, bridge::SchemeAnswer answer) {
  finish_scheme_request(request, answer.status, answer.content_type, answer.headers,
                        std::move(answer.body));
}

// The end of a request whose call is dropped unanswered: a failed load, not a response, which
// releases WebKit's copy of the body at once.
void drop(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "call dropped");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

}  // namespace

PageBridge::PageBridge(std::string invoke_key, const runtime::ServiceList& services,
                       const runtime::ConfigRecord& config, MainThreadPoster to_main)
    : invoke_key_(invoke_key),
      freeze_prototype_(config.security.freeze_prototype),
      dispatcher_(std::move(invoke_key), bridge::permission_table(services), origin_rules(),
                  services),
      to_main_(std::move(to_main)) {}

std::vector<runtime::PageScript> PageBridge::page_scripts(
    const runtime::WindowConfig& window, const std::vector<std::string>& service_scripts) const {
  auto own =
      bridge::bridge_page_scripts(invoke_key_, freeze_prototype_, window.label, window.label);
  // The relay first, so that it listens before any other script can post.
  std::vector<runtime::PageScript> scripts{
      {std::move(own.relay), std::string(bridge::names::kBridgeWorld)}};
  const auto add = [&scripts](const std::vector<std::string>& group) {
    for (const auto& source : group) {
      scripts.push_back({source, ""});
    }
  };
  add(own.before_services);
  add(service_scripts);
  add(own.after_services);
  return scripts;
}

void PageBridge::register_scheme(WebKitWebContext* web) {
  const std::string scheme(bridge::names::kIpcScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  // Secure, so that calls from a secure page are not blocked as mixed content; CORS-enabled,
  // because the pages have another scheme and their requests are therefore cross-origin.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(web, scheme.c_str(), on_scheme_request, this, nullptr);
}

void PageBridge::attach(WebKitWebView* view, const std::string& label, runtime::AppHandle app) {
  pages_.insert_or_assign(view, Page{label, std::move(app)});
  g_object_weak_ref(
      G_OBJECT(view),
      +[](gpointer self, GObject* gone) {
        static_cast<PageBridge*>(self)->pages_.erase(reinterpret_cast<WebKitWebView*>(gone));
      },
      this);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  const std::string handler(bridge::names::kMessageHandler);
  const std::string world(bridge::names::kBridgeWorld);
  webkit_user_content_manager_register_script_message_handler_in_world(content, handler.c_str(),
                                                                       world.c_str());
  g_object_set_data(G_OBJECT(content), "larkpost-page-bridge", this);
  g_signal_connect(content, ("script-message-received::" + handler).c_str(),
                   G_CALLBACK(on_script_message), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

void PageBridge::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED)
    return;
  runtime::run_caught(
      [&] {
        auto& pages = static_cast<PageBridge*>(self)->pages_;
        auto page = pages.find(view);
        if (page == pages.end())
          return;
        if (auto store = page->second.app.state<runtime::ChannelStore>()) {
          store->drop_window(page->second.label);
        }
      },
      [](std::string) {});
}

void PageBridge::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  // What throws here comes before the request is answered or its body's read begins, so the
  // request is still this callback's to finish.
  runtime::run_caught([&] { static_cast<PageBridge*>(self)->answer_scheme(request); },
                      [request](std::string text) {
                        finish(request, bridge::answer_failure(internal_error(text)));
                      });
}

void PageBridge::answer_scheme(WebKitURISchemeRequest* request) {
  const std::string method = webkit_uri_scheme_request_get_http_method(request)
                                 ? webkit_uri_scheme_request_get_http_method(request)
                                 : "GET";
  if (method == "OPTIONS") {
    finish(request, bridge::answer_preflight());
    return;
  }
  if (method != "POST") {
    finish(request, bridge::answer_wrong_method());
    return;
  }
  auto page = pages_.find(webkit_uri_scheme_request_get_web_view(request));
  if (page == pages_.end()) {
    finish(request, bridge::answer_failure("failed to acquire webview reference"));
    return;
  }
  // Everything the headers can refuse is refused before the body costs anything.
  auto head = bridge::read_scheme_head(
      {method, webkit_uri_scheme_request_get_path(request), read_headers(request)});
  if (!head) {
    finish(request, bridge::answer_failure(head.error()));
    return;
  }
  if (!dispatcher_.admits(head->call)) {
    drop(request);
    return;
  }
  // So is every call that no handler takes, which includes every service command of a remote
  // page: what it sent is never read.
  if (!dispatcher_.takes_payload(head->call, {page->second.label, page->second.label})) {
    dispatch_scheme(request, page->second, head->call);
    return;
  }
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) {
    answer_post(request, std::move(*head), {});
    return;
  }
  // The request stays alive while its body is read.
  g_object_ref(request);
  BodyRead::start(stream, [this, request, head = std::move(*head)](auto body) mutable {
    runtime::run_caught(
        [&] {
          if (!body) {
            finish(request, bridge::answer_failure(body.error()));
          } else {
            answer_post(request, std::move(head), std::move(*body));
          }
        },
        [request](std::string text) {
          finish(request, bridge::answer_failure(internal_error(text)));
        });
    g_object_unref(request);
  });
}

void PageBridge::answer_post(WebKitURISchemeRequest* request, bridge::SchemeHead head,
                             std::vector<std::uint8_t> body) {
  // The web view may have gone while the body was read.
  auto page = pages_.find(webkit_uri_scheme_request_get_web_view(request));
  if (page == pages_.end()) {
    finish(request, bridge::answer_failure("failed to acquire webview reference"));
    return;
  }
  auto call = bridge::take_scheme_body(std::move(head), std::move(body));
  if (!call) {
    finish(request, bridge::answer_failure(call.error()));
    return;
  }
  dispatch_scheme(request, page->second, *call);
}

void PageBridge::dispatch_scheme(WebKitURISchemeRequest* request, const Page& page,
                                 const bridge::IpcCall& call) {
  // The request stays alive until its answer, which may come from another thread.
  g_object_ref(request);
  runtime::Reply reply(
      [request, to_main = to_main_, command = call.command](runtime::Answer answer) {
        record_answer("scheme", command, answer);
        to_main([request, answer = std::move(answer)] {
          runtime::run_caught([&] { finish(request, bridge::answer_call(answer)); },
                              [request](std::string text) {
                                finish(request, bridge::answer_failure(internal_error(text)));
                              });
          g_object_unref(request);
        });
      });
  // A handler that throws has its call answered with the exception's text.
  runtime::run_caught(
      [&] {
        dispatcher_.dispatch(page.app, call, {page.label, page.label}, reply);
      },
      [&reply](std::string text) { reply.error(internal_error(text)); });
}

void PageBridge::on_script_message(WebKitUserContentManager* content,
                                   WebKitJavascriptResult* result, gpointer view) {
  runtime::run_caught(
      [&] {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        auto* self =
            static_cast<PageBridge*>(g_object_get_data(G_OBJECT(content), "larkpost-page-bridge"));
        if (self == nullptr || !jsc_value_is_string(value))
          return;
        // A text of more characters than the limit has bytes, so it is refused before it is
        // copied out of WebKit.
        JSCValue* length = jsc_value_object_get_property(value, "length");
        const double characters = jsc_value_to_double(length);
        g_object_unref(length);
        if (characters > static_cast<double>(bridge::kMaxPageInputBytes))
          return;
        gchar* text = jsc_value_to_string(value);
        std::string copied = text;
        g_free(text);
        self->answer_message(static_cast<WebKitWebView*>(view), std::move(copied));
      },
      [](std::string) {});
}

void PageBridge::answer_message(WebKitWebView* view, std::string text) {
  auto page = pages_.find(view);
  if (page == pages_.end())
    return;
  // The call belongs to the document that sent it, whatever the web view has started to load
  // since: the relay names that document's address, which a page cannot choose.
  auto relayed = bridge::parse_relayed(text);
  if (!relayed)
    return;
  auto call = bridge::parse_message(relayed->text, relayed->url);
  if (!call)
    return;
  runtime::Reply reply([this, view, document = relayed->document,
                        call = *call](runtime::Answer answer) {
    record_answer("message", call.command, answer);
    to_main_([this, view, script = bridge::answer_script(document, call, answer)] {
      if (!pages_.contains(view))
        return;
      const std::string world(bridge::names::kBridgeWorld);
      webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                          world.c_str(), nullptr, nullptr, nullptr, nullptr);
    });
  });
  runtime::run_caught(
      [&] {
        dispatcher_.dispatch(page->second.app, *call, {page->second.label, page->second.label},
                             reply);
      },
      [&reply](std::string text) { reply.error(internal_error(text)); });
}

}  // namespace larkpost::gui
