#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

namespace larkpost::gui {

// Finishes a custom-scheme request with a full HTTP-style answer. The body is handed to WebKit
// without a copy.
void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::string& content_type,
                           const std::vector<std::pair<std::string, std::string>>& headers,
                           std::vector<std::uint8_t> body);

}  // namespace larkpost::gui
