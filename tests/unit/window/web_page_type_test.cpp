#include "core/window/web_page_type.h"

#include <gtest/gtest.h>

#include <string>

namespace larkpost::window {
namespace {

TEST(WebPageType, OnlyHtmlAndXhtmlDocumentsAreShownInTheWindow) {
  struct Case {
    std::string mime_type;
    bool download;
  };
  const Case cases[] = {
      {"text/html", false},
      {"application/xhtml+xml", false},
      {"TEXT/HTML", false},
      {"text/html; charset=utf-8", false},
      {" application/XHTML+xml ;q=1", false},
      {"", false},
      {" ; charset=utf-8", false},
      {"application/pdf", true},
      {"image/png", true},
      {"image/svg+xml", true},
      {"text/plain", true},
      {"text/plain; charset=utf-8", true},
      {"text/xml", true},
      {"application/xml", true},
      {"video/mp4", true},
      {"audio/ogg", true},
      {"text/htmlx", true},
      {"application/octet-stream", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(download_instead_of_showing(c.mime_type), c.download) << c.mime_type;
  }
}

}  // namespace
}  // namespace larkpost::window
