#include "gui/asset_scheme.h"

#include <cstdlib>
#include <string>

#include "core/assets/asset_request.h"
#include "core/support/test_events.h"
#include "core/url/url.h"
#include "gui/scheme_response.h"
#include "gui/test_page_overrides.h"

namespace larkpost::gui {

namespace {

// The origin of the page that made the request, as the page's own requests name it. WebKit
// gives pages of the application's own scheme the origin scheme://host, where the URL Standard
// would call it opaque, so the origin is built from the parts.
std::string requesting_origin(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  if (page == nullptr) {
    return "null";
  }
  auto parsed = url::parse(page);
  if (!parsed || parsed->hostname().empty()) {
    return "null";
  }
  // Appended piece by piece: GCC 12 at -O3 takes `":" + port`, which inserts in front of a
  // temporary, for an overlapping copy and warns (-Wrestrict) where none can happen.
  std::string origin = parsed->scheme();
  origin.append("://").append(parsed->hostname());
  if (!parsed->port().empty()) {
    origin.append(":").append(parsed->port());
  }
  return origin;
}

struct Served {
  const assets::AssetSource& table;
  std::string service_origin;
};

void answer(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& served = *static_cast<const Served*>(user_data);
  assets::AssetResponse reply = assets::answer_asset_request(
      served.table, webkit_uri_scheme_request_get_path(request), requesting_origin(request));
  if constexpr (support::kTestHooks) {
    if (reply.status == 200 && reply.content_type.starts_with("text/html")) {
      reply.body = complete_test_page(reply.body, served.service_origin,
                                      std::getenv("LARKPOST_TEST_HOLD_MS"));
    }
  }
  finish_scheme_request(request, reply.status, reply.content_type, reply.headers,
                        std::move(reply.body));
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web, const char* scheme,
                           const assets::AssetSource& assets, std::string_view service_origin) {
  webkit_web_context_register_uri_scheme(
      web, scheme, answer, new Served{assets, std::string(service_origin)},
      [](gpointer served) { delete static_cast<Served*>(served); });
}

}  // namespace larkpost::gui
