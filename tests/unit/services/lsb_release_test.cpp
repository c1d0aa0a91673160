#include "services/os/lsb_release.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace larkpost::services::os {
namespace {

using larkpost::testing::TempDir;

// A fake lsb_release that records its pid and then never ends on its own.
std::string endless_lsb_release(const TempDir& dir) {
  dir.write("lsb_release",
            "#!/bin/sh\necho $$ > '" + (dir.path() / "pid.tmp").string() + "'\nmv '" +
                (dir.path() / "pid.tmp").string() + "' '" + (dir.path() / "pid").string() +
                "'\nexec sleep 600\n",
            true);
  return dir.path().string();
}

// The fake's pid once it has written it; waits without a deadline of its own (the test has one).
pid_t recorded_pid(const TempDir& dir) {
  for (;;) {
    pid_t pid = 0;
    if (std::ifstream(dir.path() / "pid") >> pid) {
      return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Gone, or dead and waiting for an adoptive parent that may never reap it.
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_field, command, state;
  return !(stat >> pid_field >> command >> state) || state == "Z";
}

void wait_until_ended(pid_t pid) {
  while (!ended(pid)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(LsbReleaseRun, FinishReturnsTheOutput) {
  TempDir bin;
  // The shell's printf turns \377 into the byte 0xFF, which is not UTF-8, so finish must hand it
  // back as U+FFFD.
  bin.write("lsb_release", "#!/bin/sh\nprintf 'Distributor ID:\\tX\\nRelease:\\t\\377 1\\n'\n",
            true);
  std::optional<LsbReleaseRun> run = LsbReleaseRun::start(bin.path().string());
  ASSERT_TRUE(run);
  EXPECT_EQ(run->finish(), "Distributor ID:\tX\nRelease:\t\xEF\xBF\xBD 1\n");
}

TEST(LsbReleaseRun, MissingProgramIsNotStarted) {
  TempDir bin;
  EXPECT_FALSE(LsbReleaseRun::start(bin.path().string()));
}

TEST(LsbReleaseRun, ARunNobodyWaitedForIsKilled) {
  TempDir bin;
  pid_t pid = 0;
  {
    std::optional<LsbReleaseRun> run = LsbReleaseRun::start(endless_lsb_release(bin));
    ASSERT_TRUE(run);
    pid = recorded_pid(bin);
  }
  EXPECT_TRUE(ended(pid));
}

// A later instance ends with _Exit, so no destructor runs: the program must still not outlive it.
TEST(LsbReleaseRun, DiesWithAProcessThatEndsWithoutCleanUp) {
  TempDir bin;
  const std::string path = endless_lsb_release(bin);
  const pid_t starter = fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    std::optional<LsbReleaseRun> run = LsbReleaseRun::start(path);
    recorded_pid(bin);
    std::_Exit(run ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(starter, &status, 0), starter);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  wait_until_ended(recorded_pid(bin));
}

}  // namespace
}  // namespace larkpost::services::os
