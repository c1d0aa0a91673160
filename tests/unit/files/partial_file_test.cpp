#include "core/files/partial_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace larkpost::files {
namespace {

using larkpost::testing::read_file;
using larkpost::testing::TempDir;
using ::testing::StartsWith;

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PartialFile, IsAHiddenEmptyFileOfItsOwnInTheChosenFolder) {
  TempDir folder;
  const auto first = reserve_partial_file(folder.path().string());
  const auto second = reserve_partial_file(folder.path().string());
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_NE(*first, *second);
  for (const std::string& partial : {*first, *second}) {
    const std::filesystem::path path(partial);
    EXPECT_EQ(path.parent_path(), folder.path());
    EXPECT_THAT(path.filename().string(), StartsWith("."));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
}

TEST(PartialFile, AFolderThatTakesNoFileAnswersTheSystemsReason) {
  TempDir parent;
  const struct {
    std::string folder;
    std::string reason;
  } cases[] = {
      {(parent.path() / "gone").string(), "No such file or directory"},
      // sysfs refuses new files to every user, root included.
      {"/sys", "Permission denied"},
  };
  for (const auto& c : cases) {
    const auto partial = reserve_partial_file(c.folder);
    ASSERT_FALSE(partial.has_value()) << c.folder;
    EXPECT_EQ(partial.error(), c.reason) << c.folder;
  }
}

TEST(PartialFile, TakesTheChosenNameOnlyWhenCompleteReplacingAnOlderFile) {
  TempDir folder;
  const std::filesystem::path target = folder.write("report.pdf", "last week's copy");
  const auto partial = reserve_partial_file(folder.path().string());
  ASSERT_TRUE(partial.has_value());
  folder.write(std::filesystem::path(*partial).filename().string(), "this week's copy");

  ASSERT_TRUE(complete_partial_file(*partial, target.string()).has_value());
  EXPECT_EQ(read_file(target), "this week's copy");
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"report.pdf"});
}

TEST(PartialFile, ANameTheFileCannotTakeAnswersTheReasonAndKeepsWhatStoodThere) {
  TempDir folder;
  const std::filesystem::path taken = folder.make_directory("report.pdf");
  const auto partial = reserve_partial_file(folder.path().string());
  ASSERT_TRUE(partial.has_value());

  const auto completed = complete_partial_file(*partial, taken.string());
  ASSERT_FALSE(completed.has_value());
  EXPECT_EQ(completed.error(), "Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(taken));
  EXPECT_TRUE(std::filesystem::exists(*partial));
}

TEST(PartialFile, DiscardingRemovesItAndTheEnginesOwnFileBesideIt) {
  TempDir folder;
  folder.write("keep.txt", "the user's");
  const auto partial = reserve_partial_file(folder.path().string());
  ASSERT_TRUE(partial.has_value());
  folder.write(std::filesystem::path(*partial).filename().string() + ".wkdownload", "half");

  discard_partial_file(*partial);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"keep.txt"});
  // A partial file that is gone already is no fault.
  discard_partial_file(*partial);
}

}  // namespace
}  // namespace larkpost::files
