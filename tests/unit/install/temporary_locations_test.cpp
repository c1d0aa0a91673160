/*
 * Checks which directories are offered for the work directory, and in what order, for different
 * environment settings.
 */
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
    std::optional<std::string> xdg_cache_home;
    std::optional<std::string> home;
    std::vector<std::string> locations;
  };
  // An absolute XDG_CACHE_HOME wins over the home directory. A relative or unset one falls back to
  // ".cache" under home, or adds no entry when home is unset too. An empty TMPDIR counts as unset
  // and gives "/tmp".
  const std::vector<Case> cases{
      {"everything set",
       "/run/tmp",
       "/var/cache/u",
       "/home/u",
       {"/run/tmp", "/var/cache/u", "/opt/app"}},
      {"nothing set", std::nullopt, std::nullopt, std::nullopt, {"/tmp", "/opt/app"}},
      {"empty TMPDIR", "", std::nullopt, "/home/u", {"/tmp", "/home/u/.cache", "/opt/app"}},
      {"relative XDG_CACHE_HOME", "/t", "cache", "/home/u", {"/t", "/home/u/.cache", "/opt/app"}},
      {"relative XDG_CACHE_HOME and no home", "/t", "cache", std::nullopt, {"/t", "/opt/app"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    InstallEnvironment environment;
    environment.tmpdir = test.tmpdir;
    environment.xdg_cache_home = test.xdg_cache_home;
    environment.home = test.home;
    // The last location is the directory that holds this file, here "/opt/app", whatever the other
    // settings are.
    environment.installed_program = "/opt/app/Larkpost.AppImage";
    EXPECT_EQ(temporary_locations(environment), test.locations);
  }
}

}  // namespace
}  // namespace larkpost::update::install
