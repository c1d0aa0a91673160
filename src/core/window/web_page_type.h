#pragma once

#include <string_view>

namespace larkpost::window {

// Whether a response of `mime_type` for a window's top frame is saved as a download instead of
// being shown: everything but an HTML or XHTML document, so that a PDF, an image, plain text or
// media never replaces the page, which the window has no way back from. The type is compared
// without letter case or parameters; an empty type (the engine found none) is left to the engine.
[[nodiscard]] bool download_instead_of_showing(std::string_view mime_type);

}  // namespace larkpost::window
