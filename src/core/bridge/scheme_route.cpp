#include "core/bridge/scheme_route.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/bridge/page_input.h"
#include "core/bridge/page_names.h"
#include "core/url/percent_encoding.h"
#include "core/url/url.h"

namespace larkpost::bridge {

namespace {

constexpr std::string_view kBody = "request body";

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::expected<std::uint32_t, std::string> id_header(const IpcCall& call, std::string_view name) {
  auto found = call.headers.find(lower(name));
  if (found == call.headers.end()) {
    return std::unexpected("missing " + std::string(name) + " header");
  }
  const std::string& text = found->second;
  std::uint32_t id = 0;
  // from_chars stops at the first non-digit, so "12x" parses as 12 with end on the x and fails the
  // end test. "4294967296" comes back as out of range, and a sign or leading space is an error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::unexpected(std::string(name) + " header value must be a numeric string");
  }
  return id;
}

std::expected<std::string, std::string> invoke_key_header(const IpcCall& call) {
  const std::string_view name = names::kInvokeKeyHeader;
  auto found = call.headers.find(lower(name));
  if (found == call.headers.end()) {
    return std::unexpected("missing " + std::string(name) + " header");
  }
  // The range is printable ASCII without the space, which includes every Z85 character.
  const bool visible =
      std::ranges::all_of(found->second, [](unsigned char c) { return c >= 0x21 && c <= 0x7e; });
  if (found->second.empty() || !visible) {
    return std::unexpected(std::string(name) + " header value must be a string");
  }
  return found->second;
}

// A page script of another origin can read the bridge's response header only because it is exposed
// here.
std::vector<std::pair<std::string, std::string>> cors_headers() {
  return {{"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Expose-Headers", std::string(names::kResponseHeader)}};
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

std::expected<SchemeHead, std::string> read_scheme_head(const SchemeRequest& request) {
  SchemeHead head;
  IpcCall& call = head.call;
  for (const auto& [name, value] : request.headers) {
    call.headers[lower(name)] = value;
  }
  std::string_view path = request.path;
  if (path.starts_with('/'))
    path.remove_prefix(1);
  call.command = url::percent_decode(path);

  std::string content_type;
  if (auto found = call.headers.find("content-type"); found != call.headers.end()) {
    content_type = lower(found->second.substr(0, found->second.find(';')));
    std::erase_if(content_type, [](unsigned char c) { return std::isspace(c); });
  }
  if (content_type == "application/json") {
    head.json_body = true;
  } else if (!content_type.empty() && content_type != "application/octet-stream") {
    return std::unexpected(std::string("unknown content type"));
  }

  auto key = invoke_key_header(call);
  if (!key)
    return std::unexpected(key.error());
  call.invoke_key = std::move(*key);

  auto origin = call.headers.find("origin");
  if (origin == call.headers.end()) {
    return std::unexpected(std::string("missing Origin header"));
  }
  if (!url::parse(origin->second)) {
    return std::unexpected(std::string("Origin header is not a valid URL"));
  }
  call.origin_url = origin->second;

  auto callback = id_header(call, names::kCallbackHeader);
  if (!callback)
    return std::unexpected(callback.error());
  auto error = id_header(call, names::kErrorHeader);
  if (!error)
    return std::unexpected(error.error());
  call.callback = *callback;
  call.error = *error;

  // WebKit 2.50 passes no Content-Length to a custom scheme, so the body's read enforces the
  // limit too; a request that declares a larger body is refused before any of it is read.
  if (auto length = call.headers.find("content-length"); length != call.headers.end()) {
    std::uint64_t size = 0;
    const std::string& text = length->second;
    auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), size);
    const bool number = failed == std::errc() && end == text.data() + text.size();
    if (failed == std::errc::result_out_of_range || (number && size > kMaxPageInputBytes)) {
      return std::unexpected(too_large_error(kBody));
    }
  }
  return head;
}

std::expected<IpcCall, std::string> take_scheme_body(SchemeHead head,
                                                     std::vector<std::uint8_t> body) {
  if (body.size() > kMaxPageInputBytes) {
    return std::unexpected(too_large_error(kBody));
  }
  if (!head.json_body) {
    head.call.payload = std::move(body);
    return std::move(head.call);
  }
  auto value =
      parse_page_json(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!value) {
    return std::unexpected(value.error() == PageJsonFault::too_deep
                               ? too_deep_error(kBody)
                               : std::string("request body is not valid JSON"));
  }
  head.call.payload = std::move(*value);
  return std::move(head.call);
}

SchemeAnswer answer_call(const runtime::Answer& answer) {
  SchemeAnswer out;
  out.headers = cors_headers();
  out.headers.emplace_back(std::string(names::kResponseHeader), answer.ok ? "ok" : "error");
  if (const auto* json = std::get_if<nlohmann::ordered_json>(&answer.body)) {
    out.content_type = "application/json";
    out.body =
        bytes_of(json->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  } else {
    out.content_type = "application/octet-stream";
    out.body = std::get<std::vector<std::uint8_t>>(answer.body);
  }
  return out;
}

SchemeAnswer answer_preflight() {
  SchemeAnswer out;
  out.headers = cors_headers();
  // Lets the preflight pass for the bridge's custom request headers.
  out.headers.emplace_back("Access-Control-Allow-Headers", "*");
  return out;
}

SchemeAnswer answer_failure(std::string text) {
  return {500, "text/plain", cors_headers(), bytes_of(text)};
}

SchemeAnswer answer_wrong_method() {
  return {405, "text/plain", cors_headers(), bytes_of("only POST and OPTIONS are allowed")};
}

}  // namespace larkpost::bridge
