#include <errno.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/update/install/appimage_archive.h"
#include "core/update/install/install.h"
#include "test_archive.h"
#include "test_files.h"

namespace larkpost::update::install {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempDir;
using testing::TestArchiveEntry;

constexpr unsigned kOldMode = 0751;
const std::string kOldProgram = "old program bytes";
const std::string kNotFound = "binary for the current target not found in the archive";
const std::string kNotElf = "the update is not an ELF executable";

// An ELF header (64-bit, little-endian) of the given file type, padded to 16 bytes before it, and
// then `body`: all the replacement looks at. Bytes 8 to 15 are where an AppImage puts its magic.
std::string elf_file(const std::string& body, char type = 2, std::string_view padding = "") {
  std::string header = std::string(
                           "\x7F"
                           "ELF\x02\x01\x01\0",
                           8) +
                       std::string(padding);
  header.resize(16, '\0');
  return header + type + '\0' + body;
}
const std::string kNewProgram = elf_file("new program");

// Returns a view, so the text must outlive its use. In bytes_of("new") the temporary string lives
// until the end of the full expression, which covers the install_update call around it.
std::span<const std::byte> bytes_of(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// A writable directory on another file system than the temporary directory, or std::nullopt.
std::optional<std::string> other_file_system() {
  // Device numbers decide, because two directories with different paths can still share a file
  // system. The access check comes first, so device_of is asked about directories that exist.
  for (const char* candidate : {"/dev/shm", "/run/user"}) {
    if (access(candidate, W_OK) == 0 &&
        testing::device_of(candidate) !=
            testing::device_of(std::filesystem::temp_directory_path())) {
      return candidate;
    }
  }
  return std::nullopt;
}

// Each test gets its own directories, with the program and TMPDIR on one file system unless the
// test changes that. Tests that loop over cases reuse the fixture and have to reset what the round
// before left behind.
class AppImageReplacementTest : public ::testing::Test {
 protected:
  AppImageReplacementTest() {
    write_old_program();
    environment_.tmpdir = tmp_;
    environment_.installed_program = program_;
    // After the swap the first path holds the old program, so recording it gives the backup's
    // place. A test that sets its own exchange stops this recording, and backup_path() then
    // returns an empty string.
    environment_.files.exchange = [this](const char* first, const char* second) {
      exchanged_.push_back(first);
      return exchange_paths(first, second);
    };
  }

  void write_old_program() const { testing::write_file(program_, kOldProgram, kOldMode); }

  // Looks for leftovers in both places, since the work directory can be made in TMPDIR or beside
  // the program.
  void expect_old_program_in_place() const {
    EXPECT_EQ(testing::read_file(program_), kOldProgram);
    EXPECT_EQ(testing::file_mode(program_), kOldMode);
    EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
    EXPECT_THAT(testing::work_directories_in(app_), IsEmpty());
  }

  // Where the installed program went when the new one was swapped in by the last install.
  [[nodiscard]] std::string backup_path() const {
    // Takes the first recorded exchange, so a test that installs more than once must clear
    // exchanged_ before each install to get the right one.
    return exchanged_.empty() ? std::string() : exchanged_.front();
  }

  // Declared before the paths because their initialisers call it: members are initialised in order
  // of declaration, and program_ in turn needs app_.
  TempDir disk_;
  std::string app_ = disk_.make_directory("app");
  std::string tmp_ = disk_.make_directory("tmp");
  std::string program_ = app_ + "/Larkpost.AppImage";
  std::vector<std::string> exchanged_;
  InstallEnvironment environment_;
};

TEST_F(AppImageReplacementTest, PlainPackageKeepsThePermissionBitsAndDropsTheBackup) {
  const std::string package = elf_file("new program bytes, longer than the old ones");

  ASSERT_TRUE(
      install_update(PackageKind::appimage, {}, bytes_of(package), environment_).has_value());

  EXPECT_EQ(testing::read_file(program_), package);
  EXPECT_EQ(testing::file_mode(program_), kOldMode);
  EXPECT_TRUE(backup_path().starts_with(tmp_ + "/larkpost-update-")) << backup_path();
  EXPECT_TRUE(backup_path().ends_with("/current_app.AppImage")) << backup_path();
  EXPECT_FALSE(std::filesystem::exists(backup_path()));
  EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
}

// Only deb and rpm builds go to the package tool; every other kind of build replaces its program.
TEST_F(AppImageReplacementTest, EveryKindButDebAndRpmReplacesTheProgram) {
  for (const PackageKind kind :
       {PackageKind::appimage, PackageKind::msi, PackageKind::nsis, PackageKind::unknown}) {
    SCOPED_TRACE(static_cast<int>(kind));
    write_old_program();

    ASSERT_TRUE(install_update(kind, {}, bytes_of(kNewProgram), environment_).has_value());

    EXPECT_EQ(testing::read_file(program_), kNewProgram);
  }
}

TEST_F(AppImageReplacementTest, WorkDirectoryIsMadeOnTheProgramsFileSystem) {
  const std::optional<std::string> elsewhere = other_file_system();
  if (!elsewhere) {
    GTEST_SKIP() << "no writable directory on another file system than the temporary directory";
  }
  TempDir foreign(*elsewhere);
  const std::string cache = disk_.make_directory("cache");
  struct Case {
    const char* name;
    std::optional<std::string> cache_directory;
    std::string expected_location;
  };
  for (const Case& test :
       {Case{"cache directory after a foreign TMPDIR", cache, cache},
        Case{"program directory after foreign TMPDIR and cache", foreign.path(), app_}}) {
    SCOPED_TRACE(test.name);
    write_old_program();
    exchanged_.clear();
    environment_.tmpdir = foreign.path();
    environment_.cache_directory = test.cache_directory;

    ASSERT_TRUE(
        install_update(PackageKind::appimage, {}, bytes_of(kNewProgram), environment_).has_value());

    EXPECT_EQ(testing::read_file(program_), kNewProgram);
    EXPECT_TRUE(backup_path().starts_with(test.expected_location + "/larkpost-update-"))
        << backup_path();
    for (const std::string& location : {foreign.path().string(), cache, app_}) {
      EXPECT_THAT(testing::work_directories_in(location), IsEmpty()) << location;
    }
  }
}

TEST_F(AppImageReplacementTest, NoLocationOnTheProgramsFileSystemLeavesItUntouched) {
  const std::optional<std::string> elsewhere = other_file_system();
  if (!elsewhere) {
    GTEST_SKIP() << "no writable directory on another file system than the temporary directory";
  }
  // The program path is a link on the other file system to the file on this one, so every
  // location (TMPDIR, cache, the link's directory) lies on the wrong device.
  TempDir foreign(*elsewhere);
  const std::string link = foreign.path() / "Larkpost.AppImage";
  std::filesystem::create_symlink(program_, link);
  environment_.installed_program = link;
  environment_.tmpdir = foreign.path();
  environment_.cache_directory = foreign.path();

  const auto result =
      install_update(PackageKind::appimage, {}, bytes_of(kNewProgram), environment_);

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "temp directory is not on the same mount point as the AppImage");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_THAT(exchanged_, IsEmpty());
  EXPECT_THAT(testing::work_directories_in(foreign.path()), IsEmpty());
  expect_old_program_in_place();
}

TEST_F(AppImageReplacementTest, ArchiveInstallsTheFirstRegularAppImageEntry) {
  struct Case {
    const char* name;
    std::vector<TestArchiveEntry> entries;
    std::string content;
    unsigned mode;
  };
  const std::vector<Case> cases{
      {"text entry first; set-user-ID bit not applied",
       {{"README.txt", "read me"}, {"x/Larkpost.AppImage", elf_file("new from archive"), 04755}},
       elf_file("new from archive"),
       0755},
      {"writable by everyone in the archive; at most rwxr-xr-x applied",
       {{"Larkpost.AppImage", elf_file("open to all"), 0777}},
       elf_file("open to all"),
       0755},
      {"symbolic link skipped",
       {{"a.AppImage", "/etc/passwd", 0777, true}, {"b.AppImage", elf_file("regular entry"), 0700}},
       elf_file("regular entry"),
       0700},
      {"later AppImage entries ignored",
       {{"first.AppImage", elf_file("first"), 0755}, {"second.AppImage", elf_file("second"), 0755}},
       elf_file("first"),
       0755},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    write_old_program();
    const std::string package = testing::gzip_tar(test.entries);

    const auto result = install_update(PackageKind::appimage, {}, bytes_of(package), environment_);

    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(testing::read_file(program_), test.content);
    EXPECT_EQ(testing::file_mode(program_), test.mode);
    // Entry paths only select the entry: nothing else appears beside the program.
    std::vector<std::string> beside_program;
    for (const auto& entry : std::filesystem::directory_iterator(app_)) {
      beside_program.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(beside_program, ElementsAre("Larkpost.AppImage"));
    EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
  }
}

TEST_F(AppImageReplacementTest, ArchiveWithoutAnAppImageEntryLeavesTheProgram) {
  struct Case {
    const char* name;
    std::string package;
  };
  const std::vector<Case> cases{
      {"lower-case extension", testing::gzip_tar({{"Larkpost.appimage", "x", 0755}})},
      {"name is only the extension", testing::gzip_tar({{"dir/.AppImage", "x", 0755}})},
      {"symbolic link only", testing::gzip_tar({{"a.AppImage", "/etc/passwd", 0777, true}})},
      {"empty archive", testing::gzip_tar({})},
      {"gzip signature over garbage", "\x1F\x8B\x08 this is not a gzip stream"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);

    const auto result =
        install_update(PackageKind::appimage, {}, bytes_of(test.package), environment_);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), kNotFound);
    EXPECT_THAT(exchanged_, IsEmpty());
    expect_old_program_in_place();
  }
}

TEST_F(AppImageReplacementTest, ArchiveCutShortLeavesTheProgram) {
  std::string noise(512 * 1024, '\0');
  std::mt19937 random(7);
  for (char& byte : noise) {
    byte = static_cast<char>(random());
  }
  std::string package = testing::gzip_tar({{"Larkpost.AppImage", noise, 0755}});
  package.resize(package.size() / 2);

  const auto result = install_update(PackageKind::appimage, {}, bytes_of(package), environment_);

  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error(), kNotFound);
  EXPECT_FALSE(result.error().empty());
  expect_old_program_in_place();
}

// Whatever was signed, only an executable takes the program's place, and only an AppImage that of
// an AppImage.
TEST_F(AppImageReplacementTest, WhatIsNotAnExecutableLeavesTheProgram) {
  const std::string appimage_magic("AI\x02", 3);
  struct Case {
    const char* name;
    std::string package;
    bool installed_is_appimage;
    std::string message;
  };
  const std::vector<Case> cases{
      {"a Debian package", "!<arch>\ndebian-binary   2.0\n", false, kNotElf},
      {"a script", "#!/bin/sh\necho new\n", false, kNotElf},
      {"an ELF header cut short", elf_file("").substr(0, 17), false, kNotElf},
      {"an ELF object file", elf_file("object", 1), false, kNotElf},
      {"an ELF core dump", elf_file("core", 4), false, kNotElf},
      {"a text entry in an archive", testing::gzip_tar({{"Larkpost.AppImage", "text", 0755}}),
       false, kNotElf},
      {"an executable that is no AppImage for an AppImage", kNewProgram, true,
       "the update is not an AppImage"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string old_program =
        test.installed_is_appimage ? elf_file("old AppImage", 2, appimage_magic) : kOldProgram;
    testing::write_file(program_, old_program, kOldMode);

    const auto result =
        install_update(PackageKind::appimage, {}, bytes_of(test.package), environment_);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), test.message);
    EXPECT_THAT(exchanged_, IsEmpty());
    EXPECT_EQ(testing::read_file(program_), old_program);
    EXPECT_EQ(testing::file_mode(program_), kOldMode);
    EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
  }
  write_old_program();
  testing::write_file(program_, elf_file("old AppImage", 2, appimage_magic), kOldMode);
  const std::string new_appimage = elf_file("new AppImage", 2, appimage_magic);
  ASSERT_TRUE(install_update(PackageKind::appimage, {}, bytes_of(new_appimage), environment_));
  EXPECT_EQ(testing::read_file(program_), new_appimage);
}

TEST_F(AppImageReplacementTest, NewProgramIsOnDiskBeforeItIsSwappedInAndTheSwapAfter) {
  std::vector<std::string> calls;
  environment_.files.fsync = [&](int fd) {
    struct stat status {};
    fstat(fd, &status);
    calls.push_back(S_ISDIR(status.st_mode) ? "fsync directory" : "fsync file");
    return ::fsync(fd);
  };
  environment_.files.exchange = [&](const char* first, const char* second) {
    calls.push_back("exchange");
    return exchange_paths(first, second);
  };

  ASSERT_TRUE(
      install_update(PackageKind::appimage, {}, bytes_of(kNewProgram), environment_).has_value());

  EXPECT_THAT(calls, ElementsAre("fsync file", "exchange", "fsync directory"));
}

TEST_F(AppImageReplacementTest, WithoutSwappingALinkIsTheBackupAndTheNewProgramIsRenamedIn) {
  struct Case {
    const char* name;
    int exchange_error;
    bool installs;
  };
  for (const Case& test :
       {Case{"file system cannot swap", EINVAL, true}, Case{"kernel cannot swap", ENOSYS, true},
        Case{"swap refused for another reason", EACCES, false}}) {
    SCOPED_TRACE(test.name);
    write_old_program();
    std::vector<std::string> renamed_to;
    environment_.files.exchange = [&](const char*, const char*) {
      errno = test.exchange_error;
      return -1;
    };
    environment_.files.rename = [&](const char* from, const char* to) {
      // The backup link exists by the time the new program is renamed over the program path.
      if (to == program_) {
        const std::string backup =
            std::filesystem::path(from).parent_path().string() + "/current_app.AppImage";
        EXPECT_EQ(testing::read_file(backup), kOldProgram);
      }
      renamed_to.push_back(to);
      return ::rename(from, to);
    };

    const auto result =
        install_update(PackageKind::appimage, {}, bytes_of(kNewProgram), environment_);

    if (test.installs) {
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(testing::read_file(program_), kNewProgram);
      EXPECT_EQ(testing::file_mode(program_), kOldMode);
      ASSERT_EQ(renamed_to.size(), 2u);
      EXPECT_EQ(renamed_to.back(), program_);
      EXPECT_THAT(testing::work_directories_in(tmp_), IsEmpty());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), "Permission denied");
      EXPECT_THAT(renamed_to, IsEmpty());
      expect_old_program_in_place();
    }
  }
}

TEST_F(AppImageReplacementTest, FailuresBeforeTheSwapLeaveTheProgramUntouched) {
  const std::string archive =
      testing::gzip_tar({{"Larkpost.AppImage", std::string(200 * 1024, 'x'), 0755}});
  struct Case {
    const char* name;
    std::string package;
    int failing_write;  // 0: no write fails
    bool file_sync_fails;
    std::string error;
  };
  const std::vector<Case> cases{
      {"disk full at the first write", kNewProgram, 1, false, "No space left on device"},
      {"disk full in the middle of an archive entry", archive, 2, false, "No space left on device"},
      {"new program cannot be synced", kNewProgram, 0, true, "Input/output error"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    exchanged_.clear();
    int writes = 0;
    environment_.files.write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
      if (++writes == test.failing_write) {
        errno = ENOSPC;
        return -1;
      }
      return ::write(fd, data, size);
    };
    environment_.files.fsync = [&](int fd) {
      if (test.file_sync_fails) {
        errno = EIO;
        return -1;
      }
      return ::fsync(fd);
    };

    const auto result =
        install_update(PackageKind::appimage, {}, bytes_of(test.package), environment_);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), test.error);
    EXPECT_THAT(exchanged_, IsEmpty());
    expect_old_program_in_place();
  }
}

TEST_F(AppImageReplacementTest, SwapThatCannotBeMadeDurableIsUndone) {
  struct Case {
    const char* name;
    bool restore_fails;
  };
  for (const Case& test :
       {Case{"backup put back", false}, Case{"backup cannot be put back", true}}) {
    SCOPED_TRACE(test.name);
    write_old_program();
    exchanged_.clear();
    environment_.files.fsync = [](int fd) {
      struct stat status {};
      fstat(fd, &status);
      if (S_ISDIR(status.st_mode)) {
        errno = EIO;
        return -1;
      }
      return ::fsync(fd);
    };
    environment_.files.rename = [&](const char* from, const char* to) {
      if (test.restore_fails) {
        errno = EBUSY;
        return -1;
      }
      return ::rename(from, to);
    };

    const auto result =
        install_update(PackageKind::appimage, {}, bytes_of(kNewProgram), environment_);

    ASSERT_FALSE(result.has_value());
    if (test.restore_fails) {
      const std::string backup = backup_path();
      EXPECT_EQ(result.error(),
                "Device or resource busy; the previous program is kept at " + backup);
      EXPECT_TRUE(backup.starts_with(tmp_ + "/larkpost-update-")) << backup;
      EXPECT_EQ(testing::read_file(backup), kOldProgram);
      EXPECT_EQ(testing::file_mode(backup), kOldMode);
      std::filesystem::remove_all(std::filesystem::path(backup).parent_path());
    } else {
      EXPECT_EQ(result.error(), "Input/output error");
      expect_old_program_in_place();
    }
  }
}

TEST_F(AppImageReplacementTest, FailuresBeforeAWorkDirectoryIsChosenAreOperatingSystemErrors) {
  const std::string cache = disk_.make_directory("cache");
  struct Case {
    const char* name;
    std::string program;
    std::string tmpdir;
  };
  const std::vector<Case> cases{
      {"program missing", app_ + "/Missing.AppImage", tmp_},
      {"first location cannot hold a work directory; later ones are not tried", program_,
       disk_.path() / "missing"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    environment_.installed_program = test.program;
    environment_.tmpdir = test.tmpdir;
    environment_.cache_directory = cache;

    const auto result =
        install_update(PackageKind::appimage, {}, bytes_of(kNewProgram), environment_);

    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "No such file or directory");
    EXPECT_THAT(testing::work_directories_in(cache), IsEmpty());
    expect_old_program_in_place();
  }
}

TEST(HasAppImageExtension, ExactCaseExtensionOfTheLastComponent) {
  struct Case {
    const char* path;
    bool qualifies;
  };
  // A trailing slash is ignored, so dir/a.AppImage/ qualifies, although std::filesystem would give
  // it an empty file name. A name that is nothing but .AppImage has no stem before the dot and
  // does not qualify, with or without a directory in front.
  for (const Case& test :
       {Case{"Larkpost.AppImage", true}, Case{"x/Larkpost.AppImage", true},
        Case{"a.b.AppImage", true}, Case{"dir/a.AppImage/", true}, Case{"Larkpost.appimage", false},
        Case{".AppImage", false}, Case{"x/.AppImage", false}, Case{"AppImage", false},
        Case{"Larkpost.AppImage.zsync", false}, Case{"x.AppImage/readme", false},
        Case{"", false}}) {
    EXPECT_EQ(has_appimage_extension(test.path), test.qualifies) << test.path;
  }
}

}  // namespace
}  // namespace larkpost::update::install
