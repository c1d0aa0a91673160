#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "core/url/url.h"

namespace larkpost::url::testing {

// The eleven fields that the URL test tables record for a parsed URL, in their usual order.
inline std::array<std::pair<std::string_view, std::string>, 11> url_fields(const Url& url) {
  return {{{"href", url.href()},
           {"origin", url.origin()},
           {"protocol", url.protocol()},
           {"username", url.username()},
           {"password", url.password()},
           {"host", url.host()},
           {"hostname", url.hostname()},
           {"port", url.port()},
           {"pathname", url.pathname()},
           {"search", url.search()},
           {"hash", url.hash()}}};
}

}  // namespace larkpost::url::testing
