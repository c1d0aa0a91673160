#pragma once

#include <webkit2/webkit2.h>

namespace larkpost::shell {

// Makes `view` save a document that is not a web page (a PDF, an image, plain text, media, or a
// type the engine cannot show at all, which it would otherwise drop without a word) as a download
// when it arrives for the top frame, instead of showing it in place of the page. Frames inside the
// page, and navigation from one web page to another, are left as they are.
void download_documents_that_are_not_pages(WebKitWebView* view);

}  // namespace larkpost::shell
