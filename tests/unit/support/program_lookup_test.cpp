/*
 * Resolves program names against PATH-like strings, using real files in temporary directories.
 * find_program and find_in_path_entries take the same arguments and must agree on plain names, but
 * they part on names that hold a slash. search_path yields the list to search, from PATH's value
 * or the system's default.
 */
#include "core/support/program_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace larkpost::support {
namespace {

using larkpost::testing::TempDir;

TEST(FindProgram, TakesTheFirstExecutableRegularFileOnPath) {
  TempDir first;
  TempDir second;
  // The earlier directory holds both names in unusable form, one a file without the execute bit
  // and one a directory, so the search must go on to the second entry instead of stopping at a
  // name that merely exists.
  first.write("tool", "not executable");
  std::filesystem::create_directories(first.path() / "dir-tool");
  second.write("dir-tool", "#!/bin/sh\n", true);
  std::filesystem::path tool = second.write("tool", "#!/bin/sh\n", true);
  const std::string path_env =
      "/nonexistent:" + first.path().string() + ":" + second.path().string();

  for (auto* find : {&find_program, &find_in_path_entries}) {
    EXPECT_EQ(find("tool", path_env), tool.string());
    EXPECT_EQ(find("dir-tool", path_env), (second.path() / "dir-tool").string());
    EXPECT_EQ(find("missing", path_env), std::nullopt);
    EXPECT_EQ(find("", path_env), std::nullopt);
  }
}

// The two rules differ only for a name that holds "/".
TEST(FindProgram, ANameWithASlashIsTheFileItselfOrIsSearchedBelowEachEntry) {
  TempDir root;
  const std::filesystem::path tool = root.write("sub/tool", "#!/bin/sh\n", true);
  root.write("plain", "not executable");
  const std::string path_env = "/nonexistent:" + root.path().string();

  EXPECT_EQ(find_program(tool.string(), ""), tool.string());
  EXPECT_EQ(find_program((root.path() / "plain").string(), path_env), std::nullopt);
  // The file exists below the second entry, yet the slash makes this a path relative to the
  // current directory.
  EXPECT_EQ(find_program("sub/tool", path_env), std::nullopt);

  EXPECT_EQ(find_in_path_entries("sub/tool", path_env), root.path().string() + "/sub/tool");
  EXPECT_EQ(find_in_path_entries(tool.string(), ""), std::nullopt);
}

// An empty entry, leading, inside or trailing, is the current directory.
TEST(FindProgram, AnEmptyEntryIsTheCurrentDirectory) {
  TempDir dir;
  dir.write("here", "#!/bin/sh\n", true);
  const std::filesystem::path before = std::filesystem::current_path();
  // The current directory belongs to the whole process. The loop uses EXPECT, which carries on
  // after a failure, so the restoring call below is still reached.
  std::filesystem::current_path(dir.path());
  for (const std::string path_env : {"", ":/nonexistent", "/nonexistent::/bin", "/nonexistent:"}) {
    EXPECT_EQ(find_program("here", path_env), "./here") << path_env;
    EXPECT_EQ(find_in_path_entries("here", path_env), "./here") << path_env;
  }
  std::filesystem::current_path(before);
}

TEST(SearchPath, IsPathsValueOrTheSystemDefaultWhenPathIsUnset) {
  EXPECT_EQ(search_path(std::string("/opt/bin:")), "/opt/bin:");
  // Set but empty is not the same as unset: the empty value is kept and gets no default.
  EXPECT_EQ(search_path(std::string()), "");
  // With no buffer, confstr returns the size needed including the final NUL, which pop_back
  // removes after the second call.
  std::string system_default(confstr(_CS_PATH, nullptr, 0), '\0');
  confstr(_CS_PATH, system_default.data(), system_default.size());
  system_default.pop_back();
  EXPECT_EQ(search_path(std::nullopt), system_default);
}

}  // namespace
}  // namespace larkpost::support
