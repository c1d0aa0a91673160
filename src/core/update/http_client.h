#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkpost::update {

// Request or response headers as (name, value) pairs, in order; names may repeat.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The User-Agent of every update request: "larkpost-updater/" and the program version.
[[nodiscard]] std::string updater_user_agent();

// Checks one request header: the name must be an HTTP token ("invalid HTTP header name"), the
// value visible ASCII, spaces, tabs or bytes above 0x7F without CR, LF or NUL ("failed to parse
// header value").
[[nodiscard]] std::expected<void, std::string> validate_header(std::string_view name,
                                                               std::string_view value);

// How long a request may receive nothing (no response head yet, or no further body byte) before
// it fails.
inline constexpr std::chrono::milliseconds kStallLimit = std::chrono::seconds(60);

struct ClientOptions {
  // Total time limit of each request, from connecting to the last body byte, redirects included.
  std::optional<std::chrono::milliseconds> timeout;
  std::chrono::milliseconds stall_limit = kStallLimit;
  // Proxy for every scheme and every host, as URL text: "http", "https", "socks4", "socks4a",
  // "socks5" or "socks5h". When unset, the desktop's proxy settings decide, as they do for the
  // web view: GLib's default proxy resolver (GNOME's or KDE's settings, or the environment's
  // http_proxy, https_proxy and no_proxy).
  std::optional<std::string> proxy;
  bool accept_invalid_certs = false;
  bool accept_invalid_hostnames = false;
  // The file SSL_CERT_FILE names, when set: the certificates HTTPS requests trust. When unset, or
  // when no such file exists (the Debian path on Fedora, say), GLib's default trust store is
  // used, as the web view uses it.
  std::optional<std::string> certificate_file;
};

// The most a response body may bring, and what the messages call it ("update package").
struct BodyLimit {
  std::uint64_t bytes;
  std::string_view name;
};

// The final response's status line and headers (after redirects and interim responses).
struct ResponseHead {
  int status = 0;
  HeaderList headers;

  // The first header with this name, compared without regard to ASCII case.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

enum class Flow { proceed, stop };

struct HttpFailure {
  // What went wrong, as GLib's network stack describes it, e.g. "Could not connect to
  // 127.0.0.1: Connection refused".
  std::string message;
  // True when the final response head had arrived, so the failure happened reading the body.
  bool after_head = false;
};

// A blocking HTTP client on libsoup, the web view's own HTTP library. It follows up to 10
// redirects, never from https to plain http, speaks only http and https, and trusts the
// certificates of ClientOptions::certificate_file. Each instance has a session and a
// main context of its own, which it iterates only inside get(): it never touches the thread's
// or the program's main loop. One thread creates, uses and destroys an instance; separate
// instances are independent.
class HttpClient {
 public:
  // Fails when the proxy's scheme is not one the client supports ("unsupported proxy scheme
  // `{}`"). The certificate file is read before the first HTTPS request, which fails when the
  // file exists but cannot be read.
  [[nodiscard]] static std::expected<HttpClient, std::string> create(const ClientOptions& options);

  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  // Sends a GET request for `url` with `headers` and reads the response as it arrives:
  // `on_head` runs once with the final head before any body byte; returning Flow::stop ends the
  // transfer at once and get() succeeds without reading the body. A body the head announces
  // (Content-Length) larger than `limit` then fails with "The {name} announces {} bytes, more
  // than {limit}" before any of it is read, and one that brings more fails with "The {name} is
  // larger than {limit}" without handing on the piece that went past it. `on_chunk` runs for each
  // piece of the body in order (never with an empty piece). A redirect from https to http fails
  // with "Redirect from https to plain http refused: `{url}`"; nothing received for the stall
  // limit with "Request stalled: nothing received for {} s"; running out of memory with "Out of
  // memory". Both callbacks run on the calling thread.
  [[nodiscard]] std::expected<void, HttpFailure> get(
      const std::string& url, const HeaderList& headers, const BodyLimit& limit,
      const std::function<Flow(const ResponseHead&)>& on_head,
      const std::function<void(std::span<const std::byte>)>& on_chunk);

 private:
  struct Handle;
  explicit HttpClient(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace larkpost::update
