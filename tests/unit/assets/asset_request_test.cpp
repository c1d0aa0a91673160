#include "core/assets/asset_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/assets/embedded_assets.h"
#include "handmade_table.h"
#include "support/case_name.h"

namespace larkpost::assets {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Passed in with each request and expected back in the Access-Control-Allow-Origin header, on
// failures as well as successes.
constexpr std::string_view kAppOrigin = "app://localhost";

std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> source_file(std::string_view name) {
  return file_bytes(LARKPOST_SOURCE_DIR "/web-shell/" + std::string(name));
}

// The splash page as the table must hold it, with the test origin filled in: a committed copy, so
// that the expected page owes nothing to the substitution under test. A change to the page needs
// the copy made again: sed 's|"@LARKPOST_SERVICE_ORIGIN@"|"http://127.0.0.1:18471"|'.
std::vector<std::uint8_t> built_splash_page() {
  return file_bytes(LARKPOST_SOURCE_DIR "/tests/unit/assets/fixtures/index.html");
}

// One request and its expected answer. The path is given as it arrives, still percent-encoded, and
// may be empty.
struct Served {
  std::string_view uri_path;
  std::string_view file;  // which file of web-shell/ answers
  std::string_view content_type;
};

class EmbeddedTableRequest : public ::testing::TestWithParam<Served> {};

TEST_P(EmbeddedTableRequest, AnswersFromTheTableOnly) {
  const Served& expected = GetParam();
  const AssetResponse response =
      answer_asset_request(embedded_assets(), expected.uri_path, kAppOrigin);

  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, expected.content_type);
  // ElementsAre with a single pair also means that no other header is sent.
  EXPECT_THAT(response.headers, ElementsAre(Pair("Access-Control-Allow-Origin", kAppOrigin)));
  // The splash page is the one file changed on its way into the table; the image is expected byte
  // for byte as it is in the source tree.
  const auto body =
      expected.file == "index.html" ? built_splash_page() : source_file(expected.file);
  // Without this check, an unreadable source file would be compared as if it were an empty asset.
  ASSERT_FALSE(body.empty());
  // Comparing inside EXPECT_TRUE makes a failure print the path instead of every byte of both
  // bodies.
  EXPECT_TRUE(response.body == body) << "wrong body for " << expected.uri_path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EmbeddedTableRequest,
    ::testing::Values(Served{"/", "index.html", "text/html"}, Served{"", "index.html", "text/html"},
                      Served{"/index.html", "index.html", "text/html"},
                      Served{"/index%2Ehtml", "index.html", "text/html"},
                      Served{"/index", "index.html", "text/html"},
                      Served{"/orvik.png", "orvik.png", "image/png"},
                      Served{"/orvik.png/", "orvik.png", "image/png"},
                      Served{"/orvik%2epng", "orvik.png", "image/png"},
                      // Unknown paths get the splash page, typed by the path that was asked for
                      // when its extension says something, else by the entry that answered.
                      Served{"/missing", "index.html", "text/html"},
                      Served{"/inbox/", "index.html", "text/html"},
                      Served{"/missing.png", "index.html", "image/png"},
                      Served{"/logo.svg", "index.html", "image/svg+xml"},
                      // Paths that try to leave the table still only ever name keys.
                      Served{"/../../etc/passwd", "index.html", "text/html"},
                      Served{"/%2e%2e/%2e%2e/etc/passwd", "index.html", "text/html"},
                      Served{"//etc/passwd", "index.html", "text/html"},
                      Served{"/..%2F..%2Fetc%2Fpasswd", "index.html", "text/html"},
                      Served{"/%", "index.html", "text/html"}),
    [](const ::testing::TestParamInfo<Served>& info) {
      return larkpost::testing::case_name(info.index, info.param.uri_path);
    });

// Each path has rivals that a wrong order would pick: "/docs" exists both exactly and with
// ".html", while "/guide" exists with ".html" and as a folder. "/help" has only its folder's
// index.html, and "/nothing" matches no key, which leaves the splash page.
TEST(AssetRequest, CandidatesAreTriedInOrder) {
  testing::HandmadeTable table;
  table.add("/index.html", "splash");
  table.add("/docs", "docs itself");
  table.add("/docs.html", "docs page");
  table.add("/guide.html", "guide page");
  table.add("/guide/index.html", "guide folder");
  table.add("/help/index.html", "help folder");
  // Taken after the last add, since an entry added later need not be visible through it.
  const AssetSource source = table.source();

  const auto body_of = [&](std::string_view path) {
    const AssetResponse response = answer_asset_request(source, path, kAppOrigin);
    return std::string(response.body.begin(), response.body.end());
  };
  EXPECT_EQ(body_of("/docs"), "docs itself");
  EXPECT_EQ(body_of("/guide"), "guide page");
  EXPECT_EQ(body_of("/help"), "help folder");
  EXPECT_EQ(body_of("/help/"), "help folder");
  EXPECT_EQ(body_of("/nothing"), "splash");
}

// The table does hold a splash page, so these answers also show that a damaged entry is reported
// and not replaced by the fallback for unknown paths.
TEST(AssetRequest, FailureToDecodeIsAnsweredWith500) {
  testing::HandmadeTable table;
  table.add("/index.html", "splash");
  // add_stream stores the bytes as given, without compressing them; the last argument is the
  // decoded size the entry claims.
  table.add_stream("/garbage.js", {0xff, 0xff, 0xff, 0xff, 0x00, 0x13}, 6);
  table.add_stream("/truncated.css", {0x1b}, 6);
  const AssetSource source = table.source();

  for (const std::string_view path : {"/garbage.js", "/truncated.css"}) {
    const AssetResponse response = answer_asset_request(source, path, kAppOrigin);
    EXPECT_EQ(response.status, 500) << path;
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_THAT(response.headers, ElementsAre(Pair("Access-Control-Allow-Origin", kAppOrigin)));
    EXPECT_EQ(std::string(response.body.begin(), response.body.end()),
              "asset " + std::string(path) + " is corrupt: its stream does not decode");
  }
}

// A lookup result has two layers. The outer one fails when the key exists but its stream does not
// decode to the recorded size; the inner one is empty when the key is absent.
TEST(AssetSource, StreamMustDecodeToItsRecordedSize) {
  testing::HandmadeTable table;
  table.add("/exact.txt", "twelve bytes");
  const std::vector<std::uint8_t> twelve(table.source().lookup("/exact.txt")->value());
  auto stream = embed_assets::brotli_compress(twelve);
  // The stream decodes to 12 bytes, so recorded sizes of 11 and 13 miss it by one on either side,
  // and both have to fail.
  table.add_stream("/longer-than-recorded.txt", *stream, 11);
  table.add_stream("/shorter-than-recorded.txt", *stream, 13);
  table.add("/empty.txt", "");
  const AssetSource source = table.source();

  EXPECT_EQ(source.lookup("/exact.txt")->value().size(), 12u);
  EXPECT_FALSE(source.lookup("/longer-than-recorded.txt").has_value());
  EXPECT_FALSE(source.lookup("/shorter-than-recorded.txt").has_value());
  // An empty asset is found and has no bytes, which is different from the absent key below.
  EXPECT_TRUE(source.lookup("/empty.txt")->value().empty());
  EXPECT_FALSE(source.lookup("/absent.txt")->has_value());
}

// With no "/index.html" there is nothing left to fall back to, and the answer is 500 even though
// the table holds another page.
TEST(AssetRequest, TableWithoutSplashPageAnswers500) {
  testing::HandmadeTable table;
  table.add("/other.html", "other");
  const AssetResponse response = answer_asset_request(table.source(), "/", kAppOrigin);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.content_type, "text/plain");
  EXPECT_THAT(response.headers, ElementsAre(Pair("Access-Control-Allow-Origin", kAppOrigin)));
}

}  // namespace
}  // namespace larkpost::assets
