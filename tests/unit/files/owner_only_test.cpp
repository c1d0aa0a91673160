#include "core/files/owner_only.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace larkpost::files {
namespace {

namespace fs = std::filesystem;

class OwnerOnly : public ::testing::Test {
 protected:
  static fs::perms mode(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
  }

  larkpost::testing::TempDir dir_;
  const fs::path base_ = dir_.path();
};

constexpr fs::perms kOwnerDirectory = fs::perms::owner_all;
constexpr fs::perms kOwnerFile = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(OwnerOnly, CreatesMissingDirectoriesForTheOwnerOnly) {
  const fs::path directory = base_ / "share" / "com.brisklane.larkpost";
  ASSERT_TRUE(make_owner_only_directory(directory));
  EXPECT_EQ(mode(directory), kOwnerDirectory);
  EXPECT_EQ(mode(directory.parent_path()), kOwnerDirectory);

  const fs::path file = directory / "cookies.sqlite";
  ASSERT_TRUE(make_owner_only_file(file));
  EXPECT_EQ(mode(file), kOwnerFile);
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(OwnerOnly, NarrowsWhatAnEarlierRunLeftOpenAndKeepsItsContent) {
  const fs::path directory = base_ / "data";
  const fs::path file = directory / "cookies.sqlite";
  fs::create_directories(directory);
  std::ofstream(file) << "kept";
  fs::permissions(directory, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(file, kOwnerFile | fs::perms::group_read | fs::perms::others_read);

  ASSERT_TRUE(make_owner_only_directory(directory));
  ASSERT_TRUE(make_owner_only_file(file));
  EXPECT_EQ(mode(directory), kOwnerDirectory);
  EXPECT_EQ(mode(file), kOwnerFile);
  std::stringstream content;
  content << std::ifstream(file).rdbuf();
  EXPECT_EQ(content.str(), "kept");
}

TEST_F(OwnerOnly, FailsWithAMessageWhereItCannotCreate) {
  const fs::path blocker = base_ / "a-file";
  std::ofstream(blocker) << "x";
  EXPECT_EQ(make_owner_only_directory(blocker).error(), blocker.string() + " is not a directory");
  EXPECT_EQ(make_owner_only_directory(blocker / "below").error(),
            "cannot create " + (blocker / "below").string() + ": Not a directory");
  EXPECT_EQ(make_owner_only_file(base_ / "missing" / "cookies.sqlite").error(),
            "cannot create " + (base_ / "missing" / "cookies.sqlite").string() +
                ": No such file or directory");
}

}  // namespace
}  // namespace larkpost::files
