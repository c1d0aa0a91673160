#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace larkpost::gui {

// `service_origin` as a page's origin reads when serialised, so that the two compare as texts; a
// text that does not parse as a URL stays as it is.
[[nodiscard]] std::string serialised_origin(const std::string& service_origin);

// Whether the page `view` shows now is of `origin`, as serialised_origin gives it.
[[nodiscard]] bool shows_page_of(WebKitWebView* view, const std::string& origin);

}  // namespace larkpost::gui
