// The check that keeps the conformance data as upstream ships it: a copy whose bytes differ from
// the hash its README names is refused, and so is one its README names no hash for.

#include <expected>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/vendored_data.h"

namespace larkpost::testing {
namespace {

// SHA-256 of the three bytes "abc", from FIPS 180-2's examples.
constexpr const char* kAbcReadme =
    "# Data\n\nSHA-256 of `cases.txt`: "
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n";

TEST(VendoredData, GivesTheBytesOnlyWhenTheyHaveTheHashTheReadmeNames) {
  const TempDir dir;
  dir.write("README.md", kAbcReadme);

  dir.write("cases.txt", "abc");
  const std::expected<std::string, std::string> upstream =
      read_vendored_file(dir.path() / "cases.txt");
  ASSERT_TRUE(upstream) << upstream.error();
  EXPECT_EQ(*upstream, "abc");

  dir.write("cases.txt", "abd");
  const std::expected<std::string, std::string> edited =
      read_vendored_file(dir.path() / "cases.txt");
  ASSERT_FALSE(edited);
  EXPECT_NE(edited.error().find("cases.txt is not the upstream file: its SHA-256 is "),
            std::string::npos)
      << edited.error();

  dir.write("other.txt", "abc");
  const std::expected<std::string, std::string> unnamed =
      read_vendored_file(dir.path() / "other.txt");
  ASSERT_FALSE(unnamed);
  EXPECT_EQ(unnamed.error(),
            (dir.path() / "README.md").string() + " names no SHA-256 of other.txt");
}

}  // namespace
}  // namespace larkpost::testing
