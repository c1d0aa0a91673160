#include "core/assets/content_type.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/case_name.h"

namespace larkpost::assets {
namespace {

// The requested path is written without its leading slash, while the found key keeps it.
struct Typed {
  std::string_view requested_path;
  std::string_view found_key;
  std::string_view leading_bytes;
  std::string_view content_type;
};

class ContentType : public ::testing::TestWithParam<Typed> {};

TEST_P(ContentType, FollowsExtensionSignatureThenFallbacks) {
  const Typed& c = GetParam();
  // Views the same characters as unsigned bytes. The size is passed explicitly, so zero bytes
  // inside a signature do not end it.
  const std::basic_string_view<std::uint8_t> bytes(
      reinterpret_cast<const std::uint8_t*>(c.leading_bytes.data()), c.leading_bytes.size());
  EXPECT_EQ(content_type_for(c.requested_path, c.found_key, bytes), c.content_type)
      << c.requested_path;
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentType,
    ::testing::Values(
        // ".svg" is decided by the path, before any signature.
        Typed{"logo.svg", "/logo.svg", "\x89PNG\r\n\x1a\n...."sv, "image/svg+xml"},
        // Signatures win over the path's extension.
        Typed{"a.txt", "/a.txt", "\x89PNG\r\n\x1a\n...."sv, "image/png"},
        Typed{"a", "/a", "\xff\xd8\xff\xe0"sv, "image/jpeg"},
        Typed{"a", "/a", "GIF89a.."sv, "image/gif"}, Typed{"a", "/a", "GIF87a.."sv, "image/gif"},
        Typed{"a", "/a", "RIFF\x10\x00\x00\x00WEBPVP8 "sv, "image/webp"},
        Typed{"a", "/a", "RIFF\x10\x00\x00\x00WAVEfmt "sv, "application/octet-stream"},
        Typed{"a", "/a", "RIFF"sv, "application/octet-stream"},
        Typed{"a", "/a", "\x00\x00\x01\x00\x04\x00"sv, "image/x-icon"},
        Typed{"a", "/a", "wOF2\x00\x01"sv, "font/woff2"},
        Typed{"a", "/a", "%PDF-1.7"sv, "application/pdf"},
        // Text has no signature: the requested path's extension, then the found entry's.
        Typed{"style.css", "/style.css", "body{}"sv, "text/css"},
        Typed{"app.js", "/app.js", "'use strict';"sv, "text/javascript"},
        Typed{"data.json", "/data.json", "{}"sv, "application/json"},
        Typed{"notes.txt", "/notes.txt", "hi"sv, "text/plain"},
        Typed{"index.html", "/index.html", "<!doctype html>"sv, "text/html"},
        Typed{"inbox", "/index.html", "<!doctype html>"sv, "text/html"},
        Typed{"blob", "/blob", "\x01\x02"sv, "application/octet-stream"},
        Typed{"", "/empty", ""sv, "application/octet-stream"}),
    [](const ::testing::TestParamInfo<Typed>& info) {
      return larkpost::testing::case_name(info.index, std::string(info.param.requested_path) + " " +
                                                          std::string(info.param.content_type));
    });

}  // namespace
}  // namespace larkpost::assets
