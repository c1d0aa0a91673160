// An install killed at any point leaves a complete program at the program path: the old one
// until the swap, the new one after it.

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/update/install/install.h"
#include "test_files.h"

namespace larkpost::update::install {
namespace {

using testing::TempDir;

// The new program is written in pieces of this size, so that the write takes many calls.
constexpr std::size_t kPiece = 4096;

// A copy of the system's `program`, padded to more than 1 MiB (the loader never reads past what
// the ELF headers name), so that it is written in many pieces.
std::string padded_copy_of(const std::string& program) {
  std::string bytes = testing::read_file(program);
  bytes.resize(bytes.size() + 1024 * 1024, '\0');
  return bytes;
}

// Only executables replace a program: the old one exits with status 1, the new one with 0.
const std::string kOldProgram = padded_copy_of("/bin/false");
const std::string kNewProgram = padded_copy_of("/bin/true");

enum class Call { write, fsync, rename, exchange };

// A place in the install: the `occurrence`th call of `call`, just before or just after it.
struct StopPoint {
  Call call;
  int occurrence;
  bool after;
};

// Which program one run of `program` was: "new" (exit status 0), "old" (1), or "" when it cannot
// run.
std::string run(const std::string& program) {
  const int status = std::system(program.c_str());
  if (!WIFEXITED(status)) {
    return "";
  }
  return WEXITSTATUS(status) == 0 ? "new" : WEXITSTATUS(status) == 1 ? "old" : "";
}

class AppImageInterruptionTest : public ::testing::Test {
 protected:
  AppImageInterruptionTest() {
    environment_.tmpdir = disk_.make_directory("tmp");
    environment_.installed_program = app_ + "/Larkpost.AppImage";
  }

  // Installs kNewProgram in a child process that stops at `stop` and is killed there with
  // SIGKILL. Returns false when the child ended without reaching that point.
  bool install_killed_at(StopPoint stop, bool can_swap) {
    testing::write_file(environment_.installed_program, kOldProgram, 0755);
    int reached[2];
    if (pipe(reached) != 0) {
      return false;
    }
    const pid_t child = fork();
    if (child == 0) {
      close(reached[0]);
      install_in_child(stop, can_swap, reached[1]);
    }
    close(reached[1]);
    char byte = 0;
    const bool stopped = child > 0 && read(reached[0], &byte, 1) == 1;
    close(reached[0]);
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    return stopped;
  }

  TempDir disk_;
  std::string app_ = disk_.make_directory("app");
  InstallEnvironment environment_;

 private:
  // Runs in the forked child and never returns. Every file call first checks whether the child
  // has come to `stop`; there it tells the parent through `reached` and waits to be killed.
  [[noreturn]] void install_in_child(StopPoint stop, bool can_swap, int reached) {
    int counts[4] = {};
    auto arrive = [&](Call call, bool after) {
      if (!after) {
        ++counts[static_cast<int>(call)];
      }
      if (call == stop.call && after == stop.after &&
          counts[static_cast<int>(call)] == stop.occurrence) {
        (void)!write(reached, "x", 1);
        for (;;) {
          pause();
        }
      }
    };
    InstallEnvironment environment = environment_;
    environment.files.write = [&](int fd, const void* data, std::size_t size) {
      arrive(Call::write, false);
      const ssize_t written = ::write(fd, data, std::min(size, kPiece));
      arrive(Call::write, true);
      return written;
    };
    environment.files.fsync = [&](int fd) {
      arrive(Call::fsync, false);
      const int result = ::fsync(fd);
      arrive(Call::fsync, true);
      return result;
    };
    environment.files.rename = [&](const char* from, const char* to) {
      arrive(Call::rename, false);
      const int result = ::rename(from, to);
      arrive(Call::rename, true);
      return result;
    };
    environment.files.exchange = [&](const char* first, const char* second) {
      arrive(Call::exchange, false);
      int result = -1;
      errno = EINVAL;
      if (can_swap) {
        result = exchange_paths(first, second);
      }
      arrive(Call::exchange, true);
      return result;
    };
    const auto bytes = std::as_bytes(std::span(kNewProgram.data(), kNewProgram.size()));
    const bool installed =
        install_update(PackageKind::appimage, {}, bytes, environment).has_value();
    _exit(installed ? 0 : 1);
  }
};

TEST_F(AppImageInterruptionTest, ProgramPathAlwaysHoldsACompleteProgram) {
  const int writes = static_cast<int>((kNewProgram.size() + kPiece - 1) / kPiece);
  struct Case {
    const char* name;
    bool can_swap;
    StopPoint stop;
    const std::string& expected;
  };
  const std::vector<Case> cases{
      {"before the first write", true, {Call::write, 1, false}, kOldProgram},
      {"halfway through the write", true, {Call::write, writes / 2, true}, kOldProgram},
      {"written, not yet on disk", true, {Call::fsync, 1, false}, kOldProgram},
      {"on disk, not yet swapped", true, {Call::exchange, 1, false}, kOldProgram},
      {"just after the swap", true, {Call::exchange, 1, true}, kNewProgram},
      {"swap on disk, backup not yet removed", true, {Call::fsync, 2, true}, kNewProgram},
      {"no swap: new program set aside", false, {Call::rename, 1, true}, kOldProgram},
      {"no swap: backup linked", false, {Call::rename, 2, false}, kOldProgram},
      {"no swap: new program renamed in", false, {Call::rename, 2, true}, kNewProgram},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);

    ASSERT_TRUE(install_killed_at(test.stop, test.can_swap)) << "the install never got there";

    const std::string& program = environment_.installed_program;
    EXPECT_TRUE(testing::read_file(program) == test.expected) << "the program is not complete";
    EXPECT_EQ(testing::file_mode(program), 0755u);
    EXPECT_EQ(run(program), test.expected == kNewProgram ? "new" : "old");
  }
}

}  // namespace
}  // namespace larkpost::update::install
