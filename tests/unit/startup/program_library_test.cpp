#include "startup/program_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace larkpost::startup {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(ProgramLibrary, IsLookedForInThePrivateLibraryDirectoryThenBesideTheProgram) {
  EXPECT_THAT(program_library_candidates("/usr/bin/larkpost-desktop"),
              ElementsAre("/usr/bin/../lib/larkpost-desktop/liblarkpost-desktop-shell.so",
                          "/usr/bin/liblarkpost-desktop-shell.so"));
  EXPECT_THAT(program_library_candidates("/tmp/.mount_Lark/usr/bin/larkpost-desktop"),
              ElementsAre("/tmp/.mount_Lark/usr/bin/../lib/larkpost-desktop/"
                          "liblarkpost-desktop-shell.so",
                          "/tmp/.mount_Lark/usr/bin/liblarkpost-desktop-shell.so"));
}

TEST(ProgramLibrary, ErrorsSayWhatIsMissingOrWhyLoadingFailed) {
  const testing::TempDir temp;
  const std::filesystem::path& scratch = temp.path();
  const auto not_a_library = temp.write("text.so", "not a library\n");

  const auto none = open_program_library({scratch / "a" / "x.so", scratch / "b" / "x.so"});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(),
            "cannot find the Larkpost window shell: no "
            "liblarkpost-desktop-shell.so in " +
                (scratch / "a").string() + ", " + (scratch / "b").string());

  // The first that exists is the one used, even when it does not load.
  const auto broken = open_program_library({scratch / "a" / "x.so", not_a_library, "libm.so.6"});
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error(), StartsWith("cannot load the Larkpost window shell: "));
  EXPECT_THAT(broken.error(), HasSubstr(not_a_library.string()));

  // A library without the entry.
  const auto other = open_program_library({"/lib/x86_64-linux-gnu/libm.so.6"});
  ASSERT_FALSE(other);
  EXPECT_THAT(other.error(), StartsWith("cannot load the Larkpost window shell: "));
  EXPECT_THAT(other.error(), HasSubstr("larkpost_run_owner"));
}

}  // namespace
}  // namespace larkpost::startup
