#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/update/install/install.h"
#include "stand_in_tools.h"
#include "test_files.h"

namespace larkpost::update::install {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::StandInTools;
using testing::TempDir;

const std::string kDebPackage = std::string("!<arch>\ndebian-binary   ") + "deb package body";
const std::string kRpmPackage = std::string("\xED\xAB\xEE\xDB") + std::string(120, 'r');
const ReleaseClaim kClaim{"0.2.0", "larkpost-desktop_0.2.0_amd64.deb", "c2lnbmF0dXJl"};
constexpr std::string_view kStep = kPrivilegedStep;

// The span borrows the string's memory, so the string has to live until the install call returns.
std::span<const std::byte> bytes_of(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

class PackageInstallTest : public ::testing::Test {
 protected:
  PackageInstallTest() {
    use(tools_);
    environment_.tmpdir = tmp_;
    environment_.installed_program = "/nonexistent-larkpost-dir/larkpost";
  }

  // The stand-ins take the place of the dialogs on PATH and of pkexec and sudo at their paths.
  void use(const StandInTools& tools) {
    environment_.path = tools.path();
    environment_.pkexec = tools.path() + "/pkexec";
    environment_.sudo = tools.path() + "/sudo";
  }

  std::expected<void, std::string> install_deb() {
    return install_update(PackageKind::deb, kClaim, bytes_of(kDebPackage), environment_);
  }

  // The privileged step's command line that pkexec and sudo received, after their own options:
  // the step, the kind and the claim, then the package file
  // "<tmp>/larkpost-update-XXXXXX/package.<kind>".
  void expect_step_command(std::span<const std::string> command, const std::string& kind) const {
    ASSERT_EQ(command.size(), 6u);
    EXPECT_THAT(std::vector(command.begin(), command.end() - 1),
                ElementsAre(kStep, kind, kClaim.version, kClaim.file_name, kClaim.signature));
    EXPECT_TRUE(command[5].starts_with(tmp_ + "/larkpost-update-")) << command[5];
    EXPECT_TRUE(command[5].ends_with("/package." + kind)) << command[5];
  }

  // Declared before tmp_, whose initializer creates a directory inside it. Members are destroyed
  // in reverse order, so the scratch tree also outlives the others.
  TempDir scratch_;
  std::string tmp_ = scratch_.make_directory("tmp");
  StandInTools tools_;
  InstallEnvironment environment_;
};

TEST_F(PackageInstallTest, SignatureIsCheckedBeforeAnythingIsCreatedOrRun) {
  struct Case {
    const char* name;
    PackageKind kind;
    std::string package;
    bool accepted;
  };
  const std::vector<Case> cases{
      {"deb header alone, 21 bytes", PackageKind::deb, "!<arch>\ndebian-binary", true},
      {"deb header cut to 20 bytes", PackageKind::deb, "!<arch>\ndebian-binar", false},
      {"rpm given to a deb build", PackageKind::deb, kRpmPackage, false},
      {"empty deb", PackageKind::deb, "", false},
      {"rpm of 97 bytes", PackageKind::rpm, "\xED\xAB\xEE\xDB" + std::string(93, 'r'), true},
      {"rpm of 96 bytes", PackageKind::rpm, "\xED\xAB\xEE\xDB" + std::string(92, 'r'), false},
      {"deb given to an rpm build", PackageKind::rpm, kDebPackage + std::string(99, 'd'), false},
  };
  tools_.add("pkexec", {0});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::size_t runs_before = tools_.calls("pkexec").size();
    const auto result = install_update(test.kind, kClaim, bytes_of(test.package), environment_);
    if (test.accepted) {
      EXPECT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(tools_.calls("pkexec").size(), runs_before + 1);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), "invalid updater binary format");
      EXPECT_EQ(tools_.calls("pkexec").size(), runs_before);
    }
    EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
  }
}

TEST_F(PackageInstallTest, PkexecRunsThePrivilegedStepOnTheDeb) {
  tools_.add("pkexec", {0});
  tools_.add("zenity", {0}, "unused\n");

  ASSERT_TRUE(install_deb().has_value());

  const auto calls = tools_.calls("pkexec");
  ASSERT_EQ(calls.size(), 1u);
  expect_step_command(calls[0], "deb");
  EXPECT_EQ(tools_.package_copy("pkexec", 1), kDebPackage);
  EXPECT_THAT(tools_.calls("zenity"), IsEmpty());
  EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
}

TEST_F(PackageInstallTest, RpmGoesToThePrivilegedStepAsAnRpm) {
  tools_.add("pkexec", {0});

  ASSERT_TRUE(
      install_update(PackageKind::rpm, kClaim, bytes_of(kRpmPackage), environment_).has_value());

  const auto calls = tools_.calls("pkexec");
  ASSERT_EQ(calls.size(), 1u);
  expect_step_command(calls[0], "rpm");
  EXPECT_EQ(tools_.package_copy("pkexec", 1), kRpmPackage);
  EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
}

// A step that refuses the package (status 3) ends the chain with the one line it wrote, whichever
// way it was run; any other failure goes on to the next way.
TEST_F(PackageInstallTest, RefusalOfThePrivilegedStepEndsTheChainWithItsMessage) {
  const std::string refuse =
      "echo 'pkexec: noise before the step' >&2; "
      "echo 'the package is version 0.1.0 but the update offers version "
      "0.2.0' >&2; exit 3";
  struct Case {
    const char* name;
    bool pkexec_refuses;
    bool sudo_with_password_refuses;
    std::vector<std::string> programs_run;
  };
  const std::vector<Case> cases{
      {"through pkexec", true, false, {"pkexec"}},
      {"through sudo with a password", false, true, {"pkexec", "zenity", "sudo"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StandInTools tools;
    use(tools);
    if (test.pkexec_refuses) {
      tools.add_running("pkexec", refuse);
    } else {
      tools.add("pkexec", {126});
    }
    tools.add("zenity", {0}, "pw\n");
    if (test.sudo_with_password_refuses) {
      tools.add_running("sudo", refuse);
    } else {
      tools.add("sudo", {0});
    }

    const auto result = install_deb();

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "the package is version 0.1.0 but the update offers version 0.2.0");
    std::vector<std::string> run;
    for (const char* program : {"pkexec", "zenity", "sudo"}) {
      if (!tools.calls(program).empty()) {
        run.push_back(program);
      }
    }
    EXPECT_EQ(run, test.programs_run);
    EXPECT_EQ(tools.calls("sudo").size(), test.sudo_with_password_refuses ? 1u : 0u);
    EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
  }
}

TEST_F(PackageInstallTest, ZenityPasswordIsWrittenToSudoStandardInputOnly) {
  tools_.add("zenity", {0}, "  hunter2 \n");
  tools_.add("kdialog", {0}, "other\n");
  tools_.add("sudo", {0});

  ASSERT_TRUE(install_deb().has_value());

  EXPECT_THAT(tools_.calls("zenity"),
              ElementsAre(ElementsAre("--password", "--title=Authentication Required",
                                      "--text=Enter your password to install the update:")));
  EXPECT_THAT(tools_.calls("kdialog"), IsEmpty());
  const auto sudo_calls = tools_.calls("sudo");
  ASSERT_EQ(sudo_calls.size(), 1u);
  EXPECT_EQ(sudo_calls[0][0], "-S");
  expect_step_command(std::span(sudo_calls[0]).subspan(1), "deb");
  EXPECT_EQ(tools_.standard_input("sudo", 1), "hunter2\n");
  EXPECT_EQ(tools_.package_copy("sudo", 1), kDebPackage);
  EXPECT_THAT(tools_.everything_recorded(), Not(HasSubstr("hunter2")));
  EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
}

TEST_F(PackageInstallTest, KdialogAsksWhenZenityGivesNoPassword) {
  tools_.add("pkexec", {126});
  // Prints text but exits with 1. The status decides, so this output must be dropped and kdialog
  // asked instead.
  tools_.add("zenity", {1}, "not a password\n");
  tools_.add("kdialog", {0}, "s3cret\n");
  tools_.add("sudo", {0});

  ASSERT_TRUE(install_deb().has_value());

  EXPECT_THAT(tools_.calls("kdialog"),
              ElementsAre(ElementsAre("--password", "Enter your password to install the update:")));
  ASSERT_EQ(tools_.calls("sudo").size(), 1u);
  EXPECT_EQ(tools_.standard_input("sudo", 1), "s3cret\n");
  EXPECT_THAT(tools_.everything_recorded(), Not(HasSubstr("s3cret")));
}

TEST_F(PackageInstallTest, TerminalSudoIsTheLastResort) {
  struct Case {
    const char* name;
    bool dialog_gives_password;
    std::size_t sudo_calls;
  };
  for (const Case& test :
       {Case{"no dialog available", false, 1}, Case{"sudo -S refuses the password", true, 2}}) {
    SCOPED_TRACE(test.name);
    StandInTools tools;
    use(tools);
    tools.add("pkexec", {1});
    if (test.dialog_gives_password) {
      tools.add("zenity", {0}, "wrong\n");
    }
    // With a password, the first sudo call is "sudo -S" and fails; the terminal sudo succeeds.
    tools.add("sudo", test.dialog_gives_password ? std::vector{1, 0} : std::vector{0});

    ASSERT_TRUE(install_deb().has_value());

    const auto calls = tools.calls("sudo");
    ASSERT_EQ(calls.size(), test.sudo_calls);
    expect_step_command(calls.back(), "deb");
    EXPECT_EQ(tools.package_copy("sudo", static_cast<int>(test.sudo_calls)), kDebPackage);
    EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
  }
}

TEST_F(PackageInstallTest, FailuresRemoveTheWorkDirectory) {
  struct Case {
    const char* name;
    std::vector<std::string> failing_tools;  // each exits with status 1
    const char* password;                    // zenity's output when it succeeds, or nullptr
    std::string message;
  };
  const std::vector<Case> cases{
      {"every prompt fails and there is no terminal",
       {"pkexec", "zenity", "kdialog", "sudo"},
       nullptr,
       "Failed to install package"},
      {"no tool on PATH", {}, nullptr, "No such file or directory"},
      {"a password but no sudo", {"pkexec"}, "pw\n", "No such file or directory"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StandInTools tools;
    use(tools);
    for (const std::string& tool : test.failing_tools) {
      tools.add(tool, {1});
    }
    if (test.password != nullptr) {
      tools.add("zenity", {0}, test.password);
    }

    const auto result = install_deb();

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), test.message);
    EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
  }
}

TEST_F(PackageInstallTest, LaterTemporaryLocationIsUsedWhenEarlierOnesFail) {
  const std::string cache = scratch_.make_directory("home/.cache");
  environment_.tmpdir = scratch_.path() / "missing";
  environment_.cache_directory = cache;
  tools_.add("pkexec", {0});

  ASSERT_TRUE(install_deb().has_value());

  const auto calls = tools_.calls("pkexec");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].back().starts_with(cache + "/larkpost-update-")) << calls[0].back();
  EXPECT_EQ(tools_.package_copy("pkexec", 1), kDebPackage);
  EXPECT_THAT(testing::work_directories_in(cache), IsEmpty());
}

// pkexec starts the step in root's home directory: the package file it is given is absolute.
TEST_F(PackageInstallTest, ARelativeTemporaryDirectoryIsHandedOverAsAnAbsolutePath) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch_.path());
  environment_.tmpdir = "tmp";
  tools_.add("pkexec", {0});

  const auto result = install_deb();

  std::filesystem::current_path(before);
  ASSERT_TRUE(result.has_value()) << result.error();
  const auto calls = tools_.calls("pkexec");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].back().starts_with(tmp_ + "/larkpost-update-")) << calls[0].back();
  EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
}

TEST_F(PackageInstallTest, NoUsableTemporaryLocationRunsNothing) {
  environment_.tmpdir = scratch_.path() / "missing";
  environment_.cache_directory = scratch_.path() / "missing-cache";
  tools_.add("pkexec", {0});

  const auto result = install_deb();

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "failed to create temporary directory");
  EXPECT_THAT(tools_.calls("pkexec"), IsEmpty());
}

}  // namespace
}  // namespace larkpost::update::install
