#include "core/support/helper_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace larkpost::support {
namespace {

using larkpost::testing::TempDir;

// A helper that records its pid and then never ends on its own.
std::string endless_helper(const TempDir& dir) {
  return dir
      .write("endless",
             "#!/bin/sh\necho $$ > '" + (dir.path() / "pid.tmp").string() + "'\nmv '" +
                 (dir.path() / "pid.tmp").string() + "' '" + (dir.path() / "pid").string() +
                 "'\nexec sleep 600\n",
             true)
      .string();
}

// The helper's pid once it has written it; waits without a deadline of its own (the test has one).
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

TEST(HelperRun, KeepsTheChosenStreamAndReportsHowTheProgramEnded) {
  TempDir bin;
  // Shows that the arguments arrive in order, one word each, and that standard input is empty.
  const std::string both =
      bin.write("both", "#!/bin/sh\necho \"out $# $1|$2\"\necho \"err $(cat)\" >&2\nexit 4\n", true)
          .string();
  const std::string killed = bin.write("killed", "#!/bin/sh\nkill -9 $$\n", true).string();
  struct Case {
    std::string path;
    KeptStream kept;
    HelperOutcome expected;
  };
  const Case cases[] = {
      {both, KeptStream::standard_output, {true, 4, "out 2 -a|b c\n"}},
      {both, KeptStream::standard_error, {true, 4, "err \n"}},
      {killed, KeptStream::standard_output, {false, 9, ""}},
      {(bin.path() / "missing").string(), KeptStream::standard_error, {true, 127, ""}},
  };
  for (const Case& c : cases) {
    std::optional<HelperRun> run = HelperRun::start(c.path, {"named", "-a", "b c"}, c.kept);
    ASSERT_TRUE(run) << c.path;
    const HelperOutcome outcome = run->finish();
    EXPECT_EQ(outcome.exited, c.expected.exited) << c.path;
    EXPECT_EQ(outcome.status, c.expected.status) << c.path;
    EXPECT_EQ(outcome.output, c.expected.output) << c.path;
  }
}

// Long output is read to the end, so the program never blocks on a full pipe.
TEST(HelperRun, KeepsNoMoreThanItsLimitButReadsToTheEnd) {
  TempDir bin;
  const auto chatty = bin.write("chatty", "#!/bin/sh\nhead -c 200000 /dev/zero\nexit 3\n", true);
  std::optional<HelperRun> run =
      HelperRun::start(chatty.string(), {"chatty"}, KeptStream::standard_output, 100);
  ASSERT_TRUE(run);
  const HelperOutcome outcome = run->finish();
  EXPECT_EQ(outcome.status, 3);
  EXPECT_EQ(outcome.output, std::string(100, '\0'));
}

TEST(HelperRun, ARunNobodyWaitedForIsKilled) {
  TempDir bin;
  const std::string path = endless_helper(bin);
  pid_t pid = 0;
  {
    std::optional<HelperRun> run = HelperRun::start(path, {"endless"}, KeptStream::standard_output);
    ASSERT_TRUE(run);
    pid = recorded_pid(bin);
  }
  EXPECT_TRUE(ended(pid));
}

// A later instance ends with _Exit, so no destructor runs: the program must still not outlive it.
TEST(HelperRun, DiesWithAProcessThatEndsWithoutCleanUp) {
  TempDir bin;
  const std::string path = endless_helper(bin);
  const pid_t starter = fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    std::optional<HelperRun> run = HelperRun::start(path, {"endless"}, KeptStream::standard_output);
    recorded_pid(bin);
    std::_Exit(run ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(starter, &status, 0), starter);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  wait_until_ended(recorded_pid(bin));
}

}  // namespace
}  // namespace larkpost::support
