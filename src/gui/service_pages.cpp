#include "gui/service_pages.h"

#include "core/url/url.h"

namespace larkpost::gui {

std::string serialised_origin(const std::string& service_origin) {
  const auto origin = url::parse(service_origin);
  return origin ? origin->origin() : service_origin;
}

bool shows_page_of(WebKitWebView* view, const std::string& origin) {
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) {
    return false;
  }
  const auto page = url::parse(uri);
  return page && page->origin() == origin;
}

}  // namespace larkpost::gui
