#include "core/update/install/privileged_install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "signed_release.h"
#include "stand_in_tools.h"
#include "test_files.h"

namespace larkpost::update::install {
namespace {

using testing::build_deb;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kDebFile;
using testing::signed_claim;
using testing::StandInTools;
using testing::TempDir;
using update::testing::MinisignKey;

class PrivilegedInstallTest : public ::testing::Test {
 protected:
  PrivilegedInstallTest() {
    testing::write_file(package_file_, package_);
    tools_.add("dpkg", {0});
    setting_ = PrivilegedSetting{root_only_, tools_.path() + "/dpkg", tools_.path() + "/rpm",
                                 key_.pubkey(), "0.1.0"};
  }

  [[nodiscard]] PrivilegedRequest request_for(const std::string& file) const {
    return PrivilegedRequest{PackageKind::deb, claim_, file};
  }

  MinisignKey key_;
  TempDir scratch_;
  std::string root_only_ = scratch_.make_directory("root-only");
  std::string user_ = scratch_.make_directory("user");
  std::string package_ = build_deb("larkpost-desktop", "0.2.0");
  std::string package_file_ = user_ + "/package.deb";
  ReleaseClaim claim_ = signed_claim(key_, package_, "0.2.0", kDebFile);
  StandInTools tools_;
  PrivilegedSetting setting_;
};

TEST_F(PrivilegedInstallTest, DpkgInstallsTheStepsOwnCopyAndNeverDowngrades) {
  const PrivilegedOutcome outcome = run_privileged_install(request_for(package_file_), setting_);

  EXPECT_EQ(outcome.status, kStepInstalled) << outcome.message;
  const auto calls = tools_.calls("dpkg");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].size(), 3u);
  EXPECT_THAT(std::vector(calls[0].begin(), calls[0].begin() + 2),
              ElementsAre("--refuse-downgrade", "-i"));
  EXPECT_TRUE(calls[0][2].starts_with(root_only_ + "/larkpost-update-")) << calls[0][2];
  EXPECT_EQ(tools_.package_copy("dpkg", 1), package_);
  EXPECT_THAT(testing::work_directories_in(root_only_), IsEmpty());
}

// What the user's side may hand the step in place of the package it checked: each is refused
// before any work directory is made or the package tool runs.
TEST_F(PrivilegedInstallTest, WhatWasNotVerifiedIsRefused) {
  const std::string link = user_ + "/link.deb";
  std::filesystem::create_symlink(package_file_, link);
  const std::string fifo = user_ + "/fifo.deb";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string other = user_ + "/other.deb";
  testing::write_file(other, build_deb("larkpost-desktop", "0.1.5"));
  struct Case {
    const char* name;
    std::string file;
    std::string installed_version;
    std::string message;
  };
  const std::vector<Case> cases{
      {"a symbolic link to the package", link, "0.1.0",
       "the package file " + link + " cannot be opened: Too many levels of symbolic links"},
      {"a FIFO", fifo, "0.1.0", "the package file " + fifo + " is not a regular file"},
      {"a directory", user_, "0.1.0", "the package file " + user_ + " is not a regular file"},
      {"another package swapped in", other, "0.1.0", "The signature verification failed"},
      {"the package, with a newer release installed", package_file_, "0.3.0",
       "version 0.2.0 is not newer than the running version 0.3.0"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    setting_.installed_version = test.installed_version;

    const PrivilegedOutcome outcome = run_privileged_install(request_for(test.file), setting_);

    EXPECT_EQ(outcome.status, kStepRefused);
    EXPECT_EQ(outcome.message, test.message);
    EXPECT_THAT(tools_.calls("dpkg"), IsEmpty());
    EXPECT_THAT(testing::work_directories_in(root_only_), IsEmpty());
  }
}

TEST_F(PrivilegedInstallTest, APackageToolThatFailsOrIsMissingFailsTheStep) {
  StandInTools failing;
  failing.add("dpkg", {2});
  for (const std::string& dpkg : {failing.path() + "/dpkg", failing.path() + "/missing"}) {
    SCOPED_TRACE(dpkg);
    setting_.dpkg = dpkg;

    EXPECT_EQ(run_privileged_install(request_for(package_file_), setting_).status, kStepToolFailed);
    EXPECT_THAT(testing::work_directories_in(root_only_), IsEmpty());
  }
}

TEST(PrivilegedArguments, AreReadBackAsTheyWereWritten) {
  const PrivilegedRequest request{PackageKind::rpm, {"0.2.0", "p.rpm", "c2ln"}, "/tmp/x.rpm"};
  const auto arguments = privileged_arguments(request);
  EXPECT_THAT(arguments, ElementsAre("rpm", "0.2.0", "p.rpm", "c2ln", "/tmp/x.rpm"));
  const auto read = read_privileged_arguments(arguments);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->kind, PackageKind::rpm);
  EXPECT_EQ(read->claim.signature, "c2ln");
  EXPECT_EQ(read->package_file, "/tmp/x.rpm");

  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"msi", "0.2.0", "p", "s", "/f"},
        std::vector<std::string>{"deb", "0.2.0", "p", "s"}}) {
    const auto refused = read_privileged_arguments(wrong);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(),
              "usage: install-update deb|rpm VERSION FILE-NAME SIGNATURE PACKAGE-FILE");
  }
}

}  // namespace
}  // namespace larkpost::update::install
