#include "core/update/http_client.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/update/curl_library.h"

namespace larkpost::update {

namespace {

constexpr long kMaxRedirects = 10;
// Large reads keep the per-chunk work small when a package of hundreds of MiB arrives.
constexpr long kReceiveBufferSize = 512 * 1024;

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

std::string_view trim_whitespace(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string failure_message(const CurlLibrary& curl, CURLcode code, const char* detail) {
  std::string message = curl.easy_strerror(code);
  if (detail[0] != '\0') {
    message += ": ";
    message += detail;
  }
  return message;
}

struct SlistDeleter {
  const CurlLibrary* curl;
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// State of one transfer, shared with libcurl's callbacks.
struct Transfer {
  Transfer(const std::function<Flow(const ResponseHead&)>& head_callback,
           const std::function<void(std::span<const std::byte>)>& chunk_callback)
      : on_head(head_callback), on_chunk(chunk_callback) {}

  const std::function<Flow(const ResponseHead&)>& on_head;
  const std::function<void(std::span<const std::byte>)>& on_chunk;
  ResponseHead head;
  bool location_seen = false;
  bool head_delivered = false;
  bool stopped = false;
  bool out_of_memory = false;

  // Hands the head over once; false when the caller wants no body.
  bool deliver_head() {
    if (head_delivered) {
      return !stopped;
    }
    head_delivered = true;
    stopped = on_head(head) == Flow::stop;
    return !stopped;
  }
};

// libcurl hands over every header line of every response, including redirects it follows,
// interim 1xx answers and chunked trailers. A head ends at its empty line; the first head that is
// neither interim nor a redirect is the final one. libcurl follows every 3xx answer that names a
// non-empty Location; should it not, the head is still handed over before the first body byte.
std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (transfer.head_delivered) {
    return length;
  }
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    transfer.head = ResponseHead{};
    transfer.location_seen = false;
    const auto space = line.find(' ');
    if (space != std::string_view::npos) {
      transfer.head.status = std::atoi(std::string(line.substr(space + 1, 3)).c_str());
    }
    return length;
  }
  if (trim_whitespace(line).empty()) {
    const int status = transfer.head.status;
    const bool interim = status < 200;
    const bool redirect = status >= 300 && status < 400 && transfer.location_seen;
    if (interim || redirect) {
      return length;
    }
    // Returning less than `length` makes libcurl end the transfer.
    return transfer.deliver_head() ? length : 0;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) {
    return length;
  }
  std::string name(trim_whitespace(line.substr(0, colon)));
  std::string value(trim_whitespace(line.substr(colon + 1)));
  if (equals_ignoring_case(name, "location") && !value.empty()) {
    transfer.location_seen = true;
  }
  transfer.head.headers.emplace_back(std::move(name), std::move(value));
  return length;
}

std::size_t on_body_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (!transfer.deliver_head()) {
    return 0;
  }
  if (length > 0) {
    try {
      transfer.on_chunk(std::as_bytes(std::span(data, length)));
    } catch (const std::bad_alloc&) {
      // An exception must not unwind through libcurl; ending the transfer reports it instead.
      transfer.out_of_memory = true;
      return 0;
    }
  }
  return length;
}

bool is_supported_proxy_scheme(std::string_view proxy) {
  const auto colon = proxy.find(':');
  const std::string_view scheme = proxy.substr(0, colon);
  for (std::string_view supported : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"}) {
    if (colon != std::string_view::npos && equals_ignoring_case(scheme, supported)) {
      return true;
    }
  }
  return false;
}

}  // namespace

struct HttpClient::Handle {
  explicit Handle(const CurlLibrary& library) : lib(library) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { lib.easy_cleanup(curl); }

  const CurlLibrary& lib;
  CURL* curl = nullptr;
  char error_detail[CURL_ERROR_SIZE] = {};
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
  auto library = curl_library();
  if (!library) {
    return std::unexpected(library.error());
  }
  const CurlLibrary& lib = **library;
  if (options.proxy && !is_supported_proxy_scheme(*options.proxy)) {
    return std::unexpected("unsupported proxy scheme `" +
                           options.proxy->substr(0, options.proxy->find(':')) + "`");
  }
  auto handle = std::make_unique<Handle>(lib);
  handle->curl = lib.easy_init();
  if (handle->curl == nullptr) {
    return std::unexpected(std::string("failed to create the HTTP client"));
  }
  CURL* curl = handle->curl;
  const std::string user_agent = updater_user_agent();
  const long verify_peer = options.accept_invalid_certs ? 0L : 1L;
  const long verify_host = options.accept_invalid_hostnames ? 0L : 2L;
  // An empty proxy text stops libcurl from taking one from the environment.
  const std::string proxy = options.proxy.value_or("");
  CURLcode code = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) {
      code = lib.easy_setopt(curl, option, value);
    }
  };
  set(CURLOPT_ERRORBUFFER, handle->error_detail);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_USERAGENT, user_agent.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_SSL_VERIFYPEER, verify_peer);
  set(CURLOPT_SSL_VERIFYHOST, verify_host);
  set(CURLOPT_PROXY_SSL_VERIFYPEER, verify_peer);
  set(CURLOPT_PROXY_SSL_VERIFYHOST, verify_host);
  set(CURLOPT_PROXY, proxy.c_str());
  // An empty list also keeps libcurl from reading NO_PROXY: the proxy, when set, serves every host.
  set(CURLOPT_NOPROXY, "");
  if (options.timeout) {
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout->count()));
  }
  for (const auto& [variable, option, proxy_option] :
       {std::tuple{"SSL_CERT_FILE", CURLOPT_CAINFO, CURLOPT_PROXY_CAINFO},
        std::tuple{"SSL_CERT_DIR", CURLOPT_CAPATH, CURLOPT_PROXY_CAPATH}}) {
    if (const char* path = std::getenv(variable); path != nullptr) {
      set(option, path);
      set(proxy_option, path);
    }
  }
  set(CURLOPT_HEADERFUNCTION, on_header_line);
  set(CURLOPT_WRITEFUNCTION, on_body_data);
  if (code != CURLE_OK) {
    return std::unexpected(failure_message(lib, code, handle->error_detail));
  }
  return HttpClient(std::move(handle));
}

std::expected<void, HttpFailure> HttpClient::get(
    const std::string& url, const HeaderList& headers,
    const std::function<Flow(const ResponseHead&)>& on_head,
    const std::function<void(std::span<const std::byte>)>& on_chunk) {
  const CurlLibrary& lib = handle_->lib;
  Slist header_list(nullptr, SlistDeleter{&lib});
  for (const auto& [name, value] : headers) {
    if (auto valid = validate_header(name, value); !valid) {
      return std::unexpected(HttpFailure{valid.error(), false});
    }
    // libcurl drops a header given as "Name:"; "Name;" sends it with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* extended = lib.slist_append(header_list.get(), line.c_str());
    if (extended == nullptr) {
      return std::unexpected(HttpFailure{lib.easy_strerror(CURLE_OUT_OF_MEMORY), false});
    }
    header_list.release();
    header_list.reset(extended);
  }

  Transfer transfer(on_head, on_chunk);
  CURL* curl = handle_->curl;
  handle_->error_detail[0] = '\0';
  lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
  lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  lib.easy_setopt(curl, CURLOPT_HTTPHEADER, header_list.get());
  lib.easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  lib.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  const CURLcode code = lib.easy_perform(curl);
  // The header list and the transfer state die with this call; the handle must not keep them.
  lib.easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  lib.easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
  lib.easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);

  if (transfer.out_of_memory) {
    return std::unexpected(HttpFailure{lib.easy_strerror(CURLE_OUT_OF_MEMORY), true});
  }
  if (transfer.stopped) {
    return {};
  }
  if (code == CURLE_OK) {
    // A response without body bytes whose head looked like a redirect that was not followed.
    transfer.deliver_head();
    return {};
  }
  return std::unexpected(
      HttpFailure{failure_message(lib, code, handle_->error_detail), transfer.head_delivered});
}

}  // namespace larkpost::update
