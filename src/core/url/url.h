#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/url/host.h"

// URLs as the WHATWG URL Standard defines them: https://url.spec.whatwg.org/
//
// Values are immutable once parsed, so a Url may be read from any number of threads at once.

namespace larkpost::url {

class Url {
 public:
  // The accessors below return what the same-named members of the Standard's URL class return.

  // The whole URL in its standard serialisation.
  [[nodiscard]] std::string href() const;
  // The serialised origin: "scheme://host[:port]" for http(s), ws(s) and ftp URLs, and for blob
  // URLs whose path is an http(s) URL; "null", an opaque origin, for all others.
  [[nodiscard]] std::string origin() const;
  // The scheme followed by ":".
  [[nodiscard]] std::string protocol() const;
  [[nodiscard]] const std::string& username() const { return username_; }
  [[nodiscard]] const std::string& password() const { return password_; }
  // The host, then ":" and the port when the port is not the scheme's default.
  [[nodiscard]] std::string host() const;
  [[nodiscard]] std::string hostname() const;
  // The port in decimal, or "" when it is absent or the scheme's default.
  [[nodiscard]] std::string port() const;
  [[nodiscard]] const std::string& pathname() const { return path_; }
  // "?" and the query, or "" when the query is absent or empty.
  [[nodiscard]] std::string search() const;
  // "#" and the fragment, or "" when the fragment is absent or empty.
  [[nodiscard]] std::string hash() const;

  // The scheme, lower case, without ":".
  [[nodiscard]] const std::string& scheme() const { return scheme_; }
  // True for ftp, file, http, https, ws and wss.
  [[nodiscard]] bool is_special() const;
  // The port, absent when none was given or it is the scheme's default.
  [[nodiscard]] std::optional<std::uint16_t> port_number() const { return port_; }

  // Two URLs are equal when their serialisations are.
  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  friend class BasicUrlParser;

  Url() = default;
  [[nodiscard]] bool includes_credentials() const {
    return !username_.empty() || !password_.empty();
  }

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  // The path as it serialises: "/" and the segment for each segment of a list path (whose segments
  // never contain "/"), or the opaque path itself, as for "mailto:a@b". One string rather than a
  // list of segments keeps a parse to a few allocations.
  std::string path_;
  // The number of segments of a list path; 0 for an opaque path.
  std::size_t path_size_ = 0;
  bool has_opaque_path_ = false;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// https://url.spec.whatwg.org/#concept-basic-url-parser
// Parses `input` (UTF-8; ill-formed sequences are read as U+FFFD) against `base`, which may be
// null. The result does not refer to `input` or `base`. A failure carries a short message that
// starts with "invalid URL: ".
[[nodiscard]] std::expected<Url, std::string> parse(std::string_view input,
                                                    const Url* base = nullptr);

// https://html.spec.whatwg.org/multipage/browsers.html#same-origin
// True when both URLs have the same tuple origin (scheme, host, port). Every URL whose origin
// serialises as "null" has an opaque origin of its own, so it is never same-origin with another
// URL, not even with one that also serialises as "null".
[[nodiscard]] bool same_origin(const Url& a, const Url& b);

}  // namespace larkpost::url
