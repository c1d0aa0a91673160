#include "services/path/path_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larkpost::services::path {
namespace {

struct OneCase {
  std::string path;
  std::string expected;
};

TEST(PathOps, BasenameFollowsBasenameUtility) {
  const std::vector<OneCase> cases = {
      {"", "."},           {"/", "/"},           {"///", "/"},     {"a", "a"},
      {"/usr/lib", "lib"}, {"/usr/lib/", "lib"}, {"usr//", "usr"}, {"a/b/.", "."},
      {"a/..", ".."},      {"/a.txt", "a.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basename(c.path), c.expected) << c.path;
  }
}

TEST(PathOps, BasenameRemovesASuffixThatIsNotTheWholeName) {
  EXPECT_EQ(basename("/tmp/notes.txt", ".txt"), "notes");
  EXPECT_EQ(basename("/tmp/.txt", ".txt"), ".txt");
  EXPECT_EQ(basename("/tmp/notes.txt", ".md"), "notes.txt");
  EXPECT_EQ(basename("/tmp/notes.txt/", "txt"), "notes.");
}

TEST(PathOps, DirnameFollowsDirnameUtility) {
  const std::vector<OneCase> cases = {
      {"", "."},           {"/", "/"},    {"//", "/"},
      {"a", "."},          {"a/", "."},   {"/a", "/"},
      {"/a/", "/"},        {"//a", "/"},  {"/usr/lib", "/usr"},
      {"usr/lib/", "usr"}, {"a//b", "a"}, {"/a/b//c//", "/a/b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dirname(c.path), c.expected) << c.path;
  }
}

TEST(PathOps, ExtnameIsTheTextAfterTheLastDotOfTheLastComponent) {
  const std::vector<OneCase> cases = {
      {"file.txt", "txt"}, {"/a/archive.tar.gz", "gz"}, {"/a.d/file", ""}, {".profile", ""},
      {"name.", ""},       {"dir/file.md/", "md"},      {"", ""},          {"..", ""},
      {"/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extname(c.path), c.expected) << c.path;
  }
}

TEST(PathOps, NormalizeIsLexical) {
  const std::vector<OneCase> cases = {
      {"", "."},          {".", "."},
      {"/", "/"},         {"//a///b/", "/a/b"},
      {"a/./b/.", "a/b"}, {"a/b/../c", "a/c"},
      {"a/..", "."},      {"../a/../../b", "../../b"},
      {"/../a", "/a"},    {"/a/b/../../..", "/"},
      {"a/../../", ".."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize(c.path), c.expected) << c.path;
  }
}

TEST(PathOps, JoinConcatenatesThenNormalizes) {
  EXPECT_EQ(join({}), ".");
  EXPECT_EQ(join({"", ""}), ".");
  EXPECT_EQ(join({"a", "b", "c.txt"}), "a/b/c.txt");
  EXPECT_EQ(join({"/a/", "/b"}), "/a/b");
  EXPECT_EQ(join({"a", "", "../b"}), "b");
  EXPECT_EQ(join({"/a", "../../.."}), "/");
}

TEST(PathOps, ResolveStartsFromTheWorkingDirectoryAndRestartsAtAbsoluteParts) {
  EXPECT_EQ(resolve("/home/u", {}), "/home/u");
  EXPECT_EQ(resolve("/home/u", {"docs", "a.txt"}), "/home/u/docs/a.txt");
  EXPECT_EQ(resolve("/home/u", {"docs", "/etc", "hosts"}), "/etc/hosts");
  EXPECT_EQ(resolve("/home/u", {"../../.."}), "/");
  EXPECT_EQ(resolve("/home/u/", {"", "./x/"}), "/home/u/x");
}

TEST(PathOps, IsAbsolute) {
  EXPECT_TRUE(is_absolute("/"));
  EXPECT_TRUE(is_absolute("//a"));
  EXPECT_FALSE(is_absolute(""));
  EXPECT_FALSE(is_absolute("a/b"));
  EXPECT_FALSE(is_absolute("./a"));
}

}  // namespace
}  // namespace larkpost::services::path
