#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/update/install/work_directory.h"

namespace larkpost::update::install {
namespace {

TEST(TemporaryLocations, SystemThenCacheThenProgramDirectory) {
  struct Case {
    const char* name;
    std::optional<std::string> tmpdir;
    std::optional<std::string> cache_directory;
    std::vector<std::string> locations;
  };
  // Which cache directory the user has is the base-directory rules' concern (support).
  const std::vector<Case> cases{
      {"everything known", "/run/tmp", "/var/cache/u", {"/run/tmp", "/var/cache/u", "/opt/app"}},
      {"nothing set", std::nullopt, std::nullopt, {"/tmp", "/opt/app"}},
      {"empty TMPDIR", "", "/home/u/.cache", {"/tmp", "/home/u/.cache", "/opt/app"}},
      {"no cache directory", "/t", std::nullopt, {"/t", "/opt/app"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    InstallEnvironment environment;
    environment.tmpdir = test.tmpdir;
    environment.cache_directory = test.cache_directory;
    environment.installed_program = "/opt/app/Larkpost.AppImage";
    EXPECT_EQ(temporary_locations(environment), test.locations);
  }
}

}  // namespace
}  // namespace larkpost::update::install
