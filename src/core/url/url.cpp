#include "core/url/url.h"

#include "core/url/special_scheme.h"

namespace larkpost::url {

bool Url::is_special() const {
  return is_special_scheme(scheme_);
}

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::href() const {
  // 1. Let output be url's scheme and U+003A (:) concatenated.
  std::string output = scheme_;
  output.push_back(':');
  // 2. If url's host is non-null:
  if (host_) {
    // 1. Append "//" to output.
    output += "//";
    // 2. If url includes credentials, then: append url's username; if url's password is not the
    //    empty string, append U+003A (:), followed by url's password; append U+0040 (@).
    if (includes_credentials()) {
      output += username_;
      if (!password_.empty()) {
        output.push_back(':');
        output += password_;
      }
      output.push_back('@');
    }
    // 3. Append url's host, serialized, to output.
    output += host_serialize(*host_);
    // 4. If url's port is non-null, append U+003A (:) followed by url's port, serialized.
    if (port_) {
      output.push_back(':');
      output += std::to_string(*port_);
    }
  }
  // 3. If url's host is null, url does not have an opaque path, url's path's size is greater than
  //    1, and url's path[0] is the empty string, then append U+002F (/) followed by U+002E (.).
  if (!host_ && path_size_ > 1 && path_.starts_with("//")) {
    output += "/.";
  }
  // 4. Append the result of URL path serializing url to output.
  output += path_;
  // 5. If url's query is non-null, append U+003F (?), followed by url's query, to output.
  if (query_) {
    output.push_back('?');
    output += *query_;
  }
  // 6. If exclude fragment is false and url's fragment is non-null, then append U+0023 (#),
  //    followed by url's fragment, to output.
  if (fragment_) {
    output.push_back('#');
    output += *fragment_;
  }
  return output;
}

// https://url.spec.whatwg.org/#concept-url-origin and
// https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin
std::string Url::origin() const {
  if (scheme_ == "blob") {
    // 2. Let pathURL be the result of parsing the result of URL path serializing url.
    // 3. If pathURL is failure, then return a new opaque origin.
    // 4. If pathURL's scheme is "http" or "https", then return pathURL's origin.
    // 5. Return a new opaque origin.
    // NOTE: a blob URL entry (step 1) exists only inside a browsing context, never here.
    const std::expected<Url, std::string> path_url = parse(path_);
    if (path_url && (path_url->scheme_ == "http" || path_url->scheme_ == "https")) {
      return path_url->origin();
    }
    return "null";
  }
  // A tuple origin (scheme, host, port) for these schemes; file URLs get an opaque origin, as
  // browsers give them.
  if (scheme_ == "ftp" || scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" ||
      scheme_ == "wss") {
    std::string output = scheme_;
    output += "://";
    output += host_serialize(*host_);
    if (port_) {
      output.push_back(':');
      output += std::to_string(*port_);
    }
    return output;
  }
  return "null";
}

std::string Url::protocol() const {
  return scheme_ + ":";
}

std::string Url::host() const {
  if (!host_) {
    return "";
  }
  if (!port_) {
    return host_serialize(*host_);
  }
  return host_serialize(*host_) + ":" + std::to_string(*port_);
}

std::string Url::hostname() const {
  return host_ ? host_serialize(*host_) : "";
}

std::string Url::port() const {
  return port_ ? std::to_string(*port_) : "";
}

std::string Url::search() const {
  if (!query_ || query_->empty()) {
    return "";
  }
  return "?" + *query_;
}

std::string Url::hash() const {
  if (!fragment_ || fragment_->empty()) {
    return "";
  }
  return "#" + *fragment_;
}

bool same_origin(const Url& a, const Url& b) {
  const std::string origin = a.origin();
  return origin != "null" && origin == b.origin();
}

}  // namespace larkpost::url
