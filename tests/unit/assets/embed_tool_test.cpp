#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/assets/origin_placeholder.h"
#include "frontend_files.h"
#include "support/temp_dir.h"

namespace larkpost::embed_assets {
namespace {

using ::testing::ElementsAre;

struct Substitution {
  std::string_view name;
  std::string_view page;
  std::string_view origin;
  std::string_view built;
};

class OriginSubstitution : public ::testing::TestWithParam<Substitution> {};

TEST_P(OriginSubstitution, KeepsTheOriginInsideOneStringOrAttribute) {
  const Substitution& c = GetParam();
  EXPECT_EQ(assets::substitute_origin(c.page, c.origin), c.built);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OriginSubstitution,
    ::testing::Values(
        Substitution{"OneScriptString", R"(o = "@LARKPOST_SERVICE_ORIGIN@";)",
                     "https://mail.larkpost.app", R"(o = "https://mail.larkpost.app";)"},
        Substitution{"EveryPlaceholder", "@LARKPOST_SERVICE_ORIGIN@|@LARKPOST_SERVICE_ORIGIN@",
                     "http://h:1", "http://h:1|http://h:1"},
        Substitution{"NoPlaceholder", "no placeholder here", "http://h", "no placeholder here"},
        Substitution{"UnclosedPlaceholder", "@LARKPOST_SERVICE_ORIGIN", "http://h",
                     "@LARKPOST_SERVICE_ORIGIN"},
        Substitution{"QuotesAndBackslash", R"("@LARKPOST_SERVICE_ORIGIN@")", R"(h"+alert(1)+"\)",
                     R"("h\u0022+alert(1)+\u0022\\")"},
        Substitution{"OneAttributeValue", R"(<link href="@LARKPOST_SERVICE_ORIGIN@">)",
                     R"x(x" onload="y()" a=")x",
                     R"x(<link href="x\u0022 onload=\u0022y()\u0022 a=\u0022">)x"},
        Substitution{"ScriptEndTag", R"("@LARKPOST_SERVICE_ORIGIN@")", "</script><script>x()",
                     R"js("\u003c/script>\u003cscript>x()")js"},
        Substitution{"ControlCharacters", R"("@LARKPOST_SERVICE_ORIGIN@")", "a\nb\x01",
                     R"("a\u000ab\u0001")"},
        Substitution{"LineAndParagraphSeparators", R"("@LARKPOST_SERVICE_ORIGIN@")",
                     "a\xE2\x80\xA8"
                     "b\xE2\x80\xA9"
                     "c",
                     R"("a\u2028b\u2029c")"},
        Substitution{"NonAsciiHost", R"("@LARKPOST_SERVICE_ORIGIN@")",
                     "https://m\xC3\xA4il.example", "\"https://m\xC3\xA4il.example\""}),
    [](const ::testing::TestParamInfo<Substitution>& info) {
      return std::string(info.param.name);
    });

// Keys sort by byte value, so "B.txt" comes before "a.html", and the empty directory adds no
// entry.
TEST(FrontendFiles, ReadsEveryFileBelowTheDirectorySortedByKey) {
  const larkpost::testing::TempDir root;
  std::filesystem::create_directories(root.path() / "empty");
  for (const auto* name : {"b/d/e.txt", "a.html", "b/c.css", "B.txt"}) {
    // Each file contains its own relative path, so the loop below can tell whether a key was
    // paired with the bytes of another file.
    root.write(name, name);
  }

  const auto files = read_frontend_files(root.path());
  ASSERT_TRUE(files.has_value()) << files.error();
  std::vector<std::string> keys;
  for (const FrontendFile& file : *files) {
    keys.push_back(file.key);
    EXPECT_EQ(std::string(file.bytes.begin(), file.bytes.end()), file.key.substr(1));
  }
  EXPECT_THAT(keys, ElementsAre("/B.txt", "/a.html", "/b/c.css", "/b/d/e.txt"));
}

// A missing directory is reported as an error that names it, not as an empty list of files.
TEST(FrontendFiles, MissingDirectoryIsAnError) {
  const auto files = read_frontend_files("/nonexistent/frontend");
  ASSERT_FALSE(files.has_value());
  EXPECT_THAT(files.error(), ::testing::StartsWith("cannot list /nonexistent/frontend: "));
}

}  // namespace
}  // namespace larkpost::embed_assets
