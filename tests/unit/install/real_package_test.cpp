#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/update/install/install.h"
#include "stand_in_tools.h"
#include "test_files.h"

namespace larkpost::update::install {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::StandInTools;
using testing::TempDir;

constexpr std::string_view kMarkerPrefix = "__LARKPOST_PACKAGE_KIND_";

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  // Moves on by one character, so overlapping matches count too: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A dpkg database for a scratch root that starts as a copy of this machine's, so that the
// package's dependencies are checked against what is really installed here.
void prepare_dpkg_database(const std::string& admin) {
  for (const char* name : {"info", "updates", "triggers"}) {
    // Also creates the database directory and its parents, so it has to come before the files are
    // written there.
    std::filesystem::create_directories(admin + "/" + name);
  }
  // Throws when this machine has no dpkg status file, which fails the test before anything is
  // installed.
  std::filesystem::copy_file("/var/lib/dpkg/status", admin + "/status");
  testing::write_file(admin + "/available", "");
}

// The .deb that build-packages made from the release build; the test registration names it.
TEST(RealDebPackage, PkexecInstallsItIntoAScratchRoot) {
  const char* deb = getenv("LARKPOST_TEST_DEB");
  if (deb == nullptr) {
    GTEST_SKIP() << "LARKPOST_TEST_DEB names no built package";
  }
  const std::string package = testing::read_file(deb);
  ASSERT_FALSE(package.empty()) << deb;

  TempDir scratch;
  const std::string root = scratch.make_directory("root");
  const std::string admin = root + "/var/lib/dpkg";
  const std::string tmp = scratch.make_directory("tmp");
  const std::string dpkg_errors = scratch.path() / "dpkg-errors";
  prepare_dpkg_database(admin);
  StandInTools tools;
  // pkexec, in place of the privileged step it is given (step, kind, version, file name,
  // signature, package file), installs the package file with dpkg into the scratch root; the
  // package's scripts run outside it, with DPKG_ROOT naming it.
  tools.add_running("pkexec", "dpkg --instdir='" + root + "' --admindir='" + admin +
                                  "' --log=/dev/null --force-script-chrootless" +
                                  (geteuid() != 0 ? " --force-not-root" : "") +
                                  " --refuse-downgrade -i \"$6\" 2>'" + dpkg_errors + "'");
  InstallEnvironment environment;
  environment.path = tools.path();
  environment.pkexec = tools.path() + "/pkexec";
  environment.tmpdir = tmp;
  environment.installed_program = "/usr/bin/larkpost-desktop";

  const auto result = install_update(
      PackageKind::deb, {}, std::as_bytes(std::span(package.data(), package.size())), environment);

  ASSERT_TRUE(result.has_value()) << result.error() << "\n" << testing::read_file(dpkg_errors);
  const auto calls = tools.calls("pkexec");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_THAT(std::vector(calls[0].begin(), calls[0].begin() + 2),
              ElementsAre("/usr/lib/larkpost-desktop/install-update", "deb"));
  EXPECT_EQ(tools.package_copy("pkexec", 1), package);
  EXPECT_THAT(testing::work_directories_in(tmp), IsEmpty());

  EXPECT_THAT(testing::read_file(admin + "/status"),
              HasSubstr("Package: larkpost-desktop\nStatus: install ok installed\n"));
  const std::string program = root + "/usr/bin/larkpost-desktop";
  EXPECT_EQ(access(program.c_str(), X_OK), 0);
  const std::string step = root + "/usr/lib/larkpost-desktop/install-update";
  EXPECT_EQ(access(step.c_str(), X_OK), 0);
  EXPECT_THAT(
      testing::read_file(
          root + "/usr/share/polkit-1/actions/com.brisklane.larkpost.install-update.policy"),
      HasSubstr("<annotate key=\"org.freedesktop.policykit.exec.path\">"
                "/usr/lib/larkpost-desktop/install-update</annotate>"));
  const std::string binary = testing::read_file(program);
  EXPECT_EQ(count_of(binary, kMarkerPrefix), 1u);
  EXPECT_EQ(count_of(binary, std::string(kMarkerPrefix) + "DEB"), 1u);
  const std::string entry =
      testing::read_file(root + "/usr/share/applications/larkpost-desktop.desktop");
  EXPECT_THAT(entry, HasSubstr("\nExec=larkpost-desktop %u\n"));
  EXPECT_THAT(entry, HasSubstr("\nMimeType=x-scheme-handler/larkpost;\n"));
  EXPECT_EQ(testing::read_file(root + "/usr/share/icons/hicolor/512x512/apps/larkpost-desktop.png"),
            testing::read_file(LARKPOST_SOURCE_DIR "/icons/icon.png"));
}

}  // namespace
}  // namespace larkpost::update::install
