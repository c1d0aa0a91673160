#include "core/update/http_client.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <new>
#include <system_error>

#include "core/update/content_length.h"
#include "core/update/trusted_certificates.h"

namespace larkpost::update {

namespace {

constexpr int kMaxRedirects = 10;
// Large reads keep the per-chunk work small when a package of hundreds of MiB arrives.
constexpr gsize kReadSize = 512 * 1024;
// libsoup's URI flags, typed for C++.
constexpr auto kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

template <typename T>
struct Unref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref<T>>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using Uri = std::unique_ptr<GUri, UriUnref>;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

bool is_token_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_web_scheme(const char* scheme) {
  return g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0;
}

// The proxy URL as GIO takes it, or nothing for a scheme GIO has no proxy for. GIO's SOCKS5
// always lets the proxy resolve host names, which is what "socks5h" asks for.
std::optional<std::string> gio_proxy(std::string_view proxy) {
  const auto colon = proxy.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view scheme = proxy.substr(0, colon);
  if (equals_ignoring_case(scheme, "socks5h")) {
    return "socks5" + std::string(proxy.substr(colon));
  }
  for (std::string_view supported : {"http", "https", "socks4", "socks4a", "socks5"}) {
    if (equals_ignoring_case(scheme, supported)) {
      return std::string(proxy);
    }
  }
  return std::nullopt;
}

// Why a server certificate was refused, as the TLS backend reported it.
std::string certificate_problems(GTlsCertificateFlags flags) {
  static constexpr std::array<std::pair<GTlsCertificateFlags, const char*>, 7> kProblems = {{
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "not issued by a trusted authority"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "issued for another host name"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "not valid yet"},
      {G_TLS_CERTIFICATE_EXPIRED, "expired"},
      {G_TLS_CERTIFICATE_REVOKED, "revoked"},
      {G_TLS_CERTIFICATE_INSECURE, "signed with an insecure algorithm"},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, "not verifiable"},
  }};
  std::string text;
  for (const auto& [flag, problem] : kProblems) {
    if ((flags & flag) != 0) {
      text += text.empty() ? "" : ", ";
      text += problem;
    }
  }
  return text;
}

// The certificates update requests trust: the configured file, read before the session's first
// TLS connection, so a plain-HTTP request never costs the parsing of a trust store (some 4 MiB of
// heap for the system's), and held while the client lives. Without a file the session keeps GLib's
// default database.
struct Trust {
  std::optional<std::string> file;
  bool applied = false;
  std::shared_ptr<GTlsDatabase> database;
};

bool names_no_file(const std::string& path) {
  std::error_code error;
  // An error other than a missing file (a directory that cannot be searched) counts as a file,
  // so that reading it reports the error.
  return std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found;
}

std::expected<void, HttpFailure> apply_trust(SoupSession* session, Trust& trust) {
  if (trust.applied || !trust.file) {
    return {};
  }
  trust.applied = true;
  if (names_no_file(*trust.file)) {
    return {};
  }
  auto database = trusted_certificates(*trust.file);
  if (!database) {
    return std::unexpected(HttpFailure{
        "the trusted certificates in " + *trust.file + " could not be read: " + database.error(),
        false});
  }
  trust.database = std::move(*database);
  soup_session_set_tls_database(session, trust.database.get());
  return {};
}

struct SourceUnref {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};
using Source = std::unique_ptr<GSource, SourceUnref>;

// One request on the client's own session and context: its cancellable, its time limits, and
// what the TLS check refused.
struct Exchange {
  SoupSession* session;
  GMainContext* context;
  const ClientOptions& options;
  Trust& trust;
  Ref<GCancellable> cancellable{g_cancellable_new()};
  bool timed_out = false;
  bool stalled = false;
  GTlsCertificateFlags refused_certificate = static_cast<GTlsCertificateFlags>(0);
  // Dispatched once the stall limit has passed since the request began or last received data.
  Source stall_watch{};

  void received_data() {
    g_source_set_ready_time(
        stall_watch.get(),
        g_get_monotonic_time() + std::chrono::microseconds(options.stall_limit).count());
  }
};

gboolean on_deadline(gpointer data) {
  auto& exchange = *static_cast<Exchange*>(data);
  exchange.timed_out = true;
  g_cancellable_cancel(exchange.cancellable.get());
  return G_SOURCE_REMOVE;
}

gboolean on_stalled(gpointer data) {
  auto& exchange = *static_cast<Exchange*>(data);
  exchange.stalled = true;
  g_cancellable_cancel(exchange.cancellable.get());
  return G_SOURCE_REMOVE;
}

gboolean dispatch_stall_watch(GSource*, GSourceFunc callback, gpointer data) {
  return callback(data);
}

// A source dispatched only at its ready time, which each arrival of data moves on.
GSourceFuncs kStallWatchFuncs = {nullptr, nullptr, dispatch_stall_watch, nullptr, nullptr, nullptr};

Source new_stall_watch(Exchange& exchange) {
  Source watch(g_source_new(&kStallWatchFuncs, sizeof(GSource)));
  g_source_set_callback(watch.get(), on_stalled, &exchange, nullptr);
  g_source_attach(watch.get(), exchange.context);
  return watch;
}

// "1 GiB", "1 MiB", or the number of bytes where no larger unit divides it.
std::string size_text(std::uint64_t bytes) {
  static constexpr std::array<std::pair<std::uint64_t, const char*>, 3> kUnits = {{
      {std::uint64_t{1} << 30, " GiB"},
      {std::uint64_t{1} << 20, " MiB"},
      {std::uint64_t{1} << 10, " KiB"},
  }};
  for (const auto& [unit, name] : kUnits) {
    if (bytes >= unit && bytes % unit == 0) {
      return std::to_string(bytes / unit) + name;
    }
  }
  return std::to_string(bytes) + " bytes";
}

// "60 s", or milliseconds where the limit is not whole seconds.
std::string duration_text(std::chrono::milliseconds limit) {
  return limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                   : std::to_string(limit.count()) + " ms";
}

gboolean on_accept_certificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags errors,
                               gpointer data) {
  auto& exchange = *static_cast<Exchange*>(data);
  if (exchange.options.accept_invalid_certs ||
      (exchange.options.accept_invalid_hostnames && errors == G_TLS_CERTIFICATE_BAD_IDENTITY)) {
    return TRUE;
  }
  exchange.refused_certificate = errors;
  return FALSE;
}

struct Pending {
  bool finished = false;
  GAsyncResult* result = nullptr;
};

void on_finished(GObject*, GAsyncResult* result, gpointer data) {
  auto& pending = *static_cast<Pending*>(data);
  pending.result = G_ASYNC_RESULT(g_object_ref(result));
  pending.finished = true;
}

// Starts an asynchronous operation with `start(callback, data)` and iterates the context until
// it completes; returns its result for the operation's finish function.
template <typename Start>
Ref<GAsyncResult> await(GMainContext* context, Start start) {
  Pending pending;
  start(on_finished, &pending);
  while (!pending.finished) {
    g_main_context_iteration(context, TRUE);
  }
  return Ref<GAsyncResult>(pending.result);
}

HttpFailure failure(const Exchange& exchange, const GError* error, bool after_head) {
  if (exchange.timed_out) {
    return {"Request timed out after " + std::to_string(exchange.options.timeout->count()) + " ms",
            after_head};
  }
  if (exchange.stalled) {
    return {"Request stalled: nothing received for " + duration_text(exchange.options.stall_limit),
            after_head};
  }
  std::string message = error->message;
  if (exchange.refused_certificate != 0) {
    message += " (" + certificate_problems(exchange.refused_certificate) + ")";
  }
  return {std::move(message), after_head};
}

bool is_https(GUri* uri) {
  return g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0;
}

bool is_followed_redirect(guint status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool same_origin(GUri* a, GUri* b) {
  return g_ascii_strcasecmp(g_uri_get_scheme(a), g_uri_get_scheme(b)) == 0 &&
         g_ascii_strcasecmp(g_uri_get_host(a), g_uri_get_host(b)) == 0 &&
         g_uri_get_port(a) == g_uri_get_port(b);
}

HeaderList response_headers(SoupMessage* message) {
  HeaderList headers;
  soup_message_headers_foreach(
      soup_message_get_response_headers(message),
      [](const char* name, const char* value, gpointer data) {
        static_cast<HeaderList*>(data)->emplace_back(name, value);
      },
      &headers);
  return headers;
}

// The final response to a GET of `uri`: the message with its status and headers, and its body.
struct Response {
  Ref<SoupMessage> message;
  Ref<GInputStream> body;
};

Ref<SoupMessage> new_request(Exchange& exchange, GUri* uri, const HeaderList& headers,
                             bool keep_credentials) {
  Ref<SoupMessage> message(soup_message_new_from_uri("GET", uri));
  soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* request_headers = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : headers) {
    // Credentials meant for the first origin do not travel to another one.
    if (!keep_credentials &&
        (equals_ignoring_case(name, "Authorization") || equals_ignoring_case(name, "Cookie"))) {
      continue;
    }
    soup_message_headers_append(request_headers, name.c_str(), value.c_str());
  }
  if (soup_message_headers_get_one(request_headers, "User-Agent") == nullptr) {
    soup_message_headers_append(request_headers, "User-Agent", updater_user_agent().c_str());
  }
  g_signal_connect(message.get(), "accept-certificate", G_CALLBACK(on_accept_certificate),
                   &exchange);
  return message;
}

// Sends the request and follows redirects itself, to count them.
std::expected<Response, HttpFailure> send_following_redirects(Exchange& exchange, Uri uri,
                                                              const HeaderList& headers) {
  bool keep_credentials = true;
  for (int redirects = 0;; ++redirects) {
    if (!is_web_scheme(g_uri_get_scheme(uri.get()))) {
      return std::unexpected(HttpFailure{
          "unsupported URL scheme `" + std::string(g_uri_get_scheme(uri.get())) + "`", false});
    }
    if (is_https(uri.get())) {
      if (auto trusted = apply_trust(exchange.session, exchange.trust); !trusted) {
        return std::unexpected(std::move(trusted.error()));
      }
    }
    Response response{new_request(exchange, uri.get(), headers, keep_credentials), nullptr};
    auto sent = await(exchange.context, [&](GAsyncReadyCallback callback, gpointer data) {
      soup_session_send_async(exchange.session, response.message.get(), G_PRIORITY_DEFAULT,
                              exchange.cancellable.get(), callback, data);
    });
    GError* error = nullptr;
    response.body.reset(soup_session_send_finish(exchange.session, sent.get(), &error));
    if (!response.body) {
      const Error owned(error);
      return std::unexpected(failure(exchange, owned.get(), false));
    }
    exchange.received_data();
    const guint status = soup_message_get_status(response.message.get());
    const char* location = soup_message_headers_get_one(
        soup_message_get_response_headers(response.message.get()), "Location");
    if (!is_followed_redirect(status) || location == nullptr || *location == '\0') {
      return response;
    }
    g_input_stream_close(response.body.get(), nullptr, nullptr);
    if (redirects == kMaxRedirects) {
      return std::unexpected(
          HttpFailure{"Too many redirects: more than " + std::to_string(kMaxRedirects), false});
    }
    Uri next(g_uri_parse_relative(uri.get(), location, kUriFlags, &error));
    if (!next) {
      const Error owned(error);
      return std::unexpected(HttpFailure{
          "invalid redirect to `" + std::string(location) + "`: " + owned->message, false});
    }
    // As apt does: what was asked for over TLS never continues without it.
    if (is_https(uri.get()) && g_ascii_strcasecmp(g_uri_get_scheme(next.get()), "http") == 0) {
      const std::unique_ptr<char, decltype(&g_free)> text(g_uri_to_string(next.get()), g_free);
      return std::unexpected(HttpFailure{
          "Redirect from https to plain http refused: `" + std::string(text.get()) + "`", false});
    }
    keep_credentials = keep_credentials && same_origin(uri.get(), next.get());
    uri = std::move(next);
  }
}

std::expected<void, HttpFailure> read_body(
    Exchange& exchange, GInputStream* body, const BodyLimit& limit,
    const std::function<void(std::span<const std::byte>)>& on_chunk) {
  std::unique_ptr<std::byte[]> buffer(new std::byte[kReadSize]);
  std::uint64_t received = 0;
  for (;;) {
    auto read = await(exchange.context, [&](GAsyncReadyCallback callback, gpointer data) {
      g_input_stream_read_async(body, buffer.get(), kReadSize, G_PRIORITY_DEFAULT,
                                exchange.cancellable.get(), callback, data);
    });
    GError* error = nullptr;
    const gssize count = g_input_stream_read_finish(body, read.get(), &error);
    if (count < 0) {
      const Error owned(error);
      return std::unexpected(failure(exchange, owned.get(), true));
    }
    if (count == 0) {
      return {};
    }
    exchange.received_data();
    received += static_cast<std::uint64_t>(count);
    if (received > limit.bytes) {
      return std::unexpected(HttpFailure{
          "The " + std::string(limit.name) + " is larger than " + size_text(limit.bytes), true});
    }
    try {
      on_chunk(std::span<const std::byte>(buffer.get(), static_cast<std::size_t>(count)));
    } catch (const std::bad_alloc&) {
      return std::unexpected(HttpFailure{"Out of memory", true});
    }
  }
}

// The body's length as the head announces it, when that is over the limit.
std::expected<void, HttpFailure> check_announced(const ResponseHead& head, const BodyLimit& limit) {
  const auto length = head.header("Content-Length");
  const auto announced = length ? parse_content_length(*length) : std::nullopt;
  if (announced && *announced > limit.bytes) {
    return std::unexpected(HttpFailure{"The " + std::string(limit.name) + " announces " +
                                           std::to_string(*announced) + " bytes, more than " +
                                           size_text(limit.bytes),
                                       true});
  }
  return {};
}

// The whole exchange: the request with its redirects, the final head, and the body unless
// `on_head` declines it or it is too large.
std::expected<void, HttpFailure> receive(
    Exchange& exchange, Uri uri, const HeaderList& headers, const BodyLimit& limit,
    const std::function<Flow(const ResponseHead&)>& on_head,
    const std::function<void(std::span<const std::byte>)>& on_chunk) {
  auto response = send_following_redirects(exchange, std::move(uri), headers);
  if (!response) {
    return std::unexpected(std::move(response.error()));
  }
  const ResponseHead head{static_cast<int>(soup_message_get_status(response->message.get())),
                          response_headers(response->message.get())};
  std::expected<void, HttpFailure> read;
  if (on_head(head) == Flow::proceed) {
    read = check_announced(head, limit);
    if (read) {
      read = read_body(exchange, response->body.get(), limit, on_chunk);
    }
  }
  g_input_stream_close(response->body.get(), nullptr, nullptr);
  return read;
}

}  // namespace

struct HttpClient::Handle {
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    g_main_context_push_thread_default(context);
    soup_session_abort(session);
    g_object_unref(session);
    // Lets the session's last callbacks and sources finish on the context they belong to.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  GMainContext* context = g_main_context_new();
  SoupSession* session = nullptr;
  ClientOptions options;
  Trust trust;
};

std::string updater_user_agent() {
  return std::string("larkpost-updater/") + LARKPOST_VERSION;
}

std::expected<void, std::string> validate_header(std::string_view name, std::string_view value) {
  if (name.empty() || !std::ranges::all_of(name, is_token_char)) {
    return std::unexpected(std::string("invalid HTTP header name"));
  }
  const bool value_ok = std::ranges::all_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
  });
  if (!value_ok) {
    return std::unexpected(std::string("failed to parse header value"));
  }
  return {};
}

std::optional<std::string_view> ResponseHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_case(key, name)) {
      return value;
    }
  }
  return std::nullopt;
}

HttpClient::HttpClient(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

std::expected<HttpClient, std::string> HttpClient::create(const ClientOptions& options) {
  std::optional<std::string> proxy;
  if (options.proxy) {
    proxy = gio_proxy(*options.proxy);
    if (!proxy) {
      return std::unexpected("unsupported proxy scheme `" +
                             options.proxy->substr(0, options.proxy->find(':')) + "`");
    }
  }
  auto handle = std::make_unique<Handle>();
  handle->options = options;
  if (options.certificate_file && !options.certificate_file->empty()) {
    handle->trust.file = options.certificate_file;
  }
  // The session belongs to the context that is the thread's default when it is made.
  g_main_context_push_thread_default(handle->context);
  // Without a proxy of its own the session keeps its default resolver, GLib's, as the web
  // view's network process does.
  handle->session = soup_session_new();
  g_main_context_pop_thread_default(handle->context);
  // The stall watch of each request stands in for libsoup's own limit, which counts whole
  // seconds and does not cover the wait for a connection.
  soup_session_set_timeout(handle->session, 0);
  // Bodies arrive as the server sends them: nothing asks for or undoes a content coding.
  soup_session_remove_feature_by_type(handle->session, SOUP_TYPE_CONTENT_DECODER);
  if (proxy) {
    // No hosts are exempt: the proxy serves every request.
    Ref<GProxyResolver> resolver(g_simple_proxy_resolver_new(proxy->c_str(), nullptr));
    soup_session_set_proxy_resolver(handle->session, resolver.get());
  }
  return HttpClient(std::move(handle));
}

std::expected<void, HttpFailure> HttpClient::get(
    const std::string& url, const HeaderList& headers, const BodyLimit& limit,
    const std::function<Flow(const ResponseHead&)>& on_head,
    const std::function<void(std::span<const std::byte>)>& on_chunk) {
  for (const auto& [name, value] : headers) {
    if (auto valid = validate_header(name, value); !valid) {
      return std::unexpected(HttpFailure{valid.error(), false});
    }
  }
  GError* parse_error = nullptr;
  Uri uri(g_uri_parse(url.c_str(), kUriFlags, &parse_error));
  if (!uri) {
    const Error owned(parse_error);
    return std::unexpected(HttpFailure{owned->message, false});
  }

  Handle& handle = *handle_;
  Exchange exchange{handle.session, handle.context, handle.options, handle.trust};
  g_main_context_push_thread_default(handle.context);
  Source deadline;
  if (handle.options.timeout) {
    deadline.reset(g_timeout_source_new(static_cast<guint>(handle.options.timeout->count())));
    g_source_set_callback(deadline.get(), on_deadline, &exchange, nullptr);
    g_source_attach(deadline.get(), handle.context);
  }
  exchange.stall_watch = new_stall_watch(exchange);
  exchange.received_data();
  std::expected<void, HttpFailure> outcome;
  try {
    outcome = receive(exchange, std::move(uri), headers, limit, on_head, on_chunk);
  } catch (const std::bad_alloc&) {
    outcome = std::unexpected(HttpFailure{"Out of memory", true});
  }
  exchange.stall_watch.reset();
  deadline.reset();
  g_main_context_pop_thread_default(handle.context);
  return outcome;
}

}  // namespace larkpost::update
