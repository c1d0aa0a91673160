#include "gui/asset_scheme.h"

#include <string>

#include "core/assets/asset_request.h"
#include "core/url/url.h"
#include "gui/scheme_response.h"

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

void answer(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& table = *static_cast<const assets::AssetSource*>(user_data);
  assets::AssetResponse reply = assets::answer_asset_request(
      table, webkit_uri_scheme_request_get_path(request), requesting_origin(request));
  finish_scheme_request(request, reply.status, reply.content_type, reply.headers,
                        std::move(reply.body));
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web, const char* scheme,
                           const assets::AssetSource& assets) {
  webkit_web_context_register_uri_scheme(web, scheme, answer,
                                         const_cast<assets::AssetSource*>(&assets), nullptr);
}

}  // namespace larkpost::gui
