#include "core/support/process_start.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/launcher_recorder.h"
#include "support/temp_dir.h"

namespace larkpost::support {
namespace {

using larkpost::testing::TempDir;
using namespace std::string_literals;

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

// A waited-for run as text: its exit status, "signal" when one ended it, or its error.
std::string outcome_of(const std::expected<ExitStatus, std::string>& run) {
  if (!run) {
    return run.error();
  }
  return *run ? "status " + std::to_string(**run) : "signal";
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

TEST(StartDetached, RunsInItsOwnSessionWithNullStreamsAndVerbatimArguments) {
  TempDir bin;
  const std::string record = (bin.path() / "probe.args").string();
  bin.write("probe",
            "#!/bin/sh\n"
            "stat=$(cat /proc/$$/stat)\n"
            "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1); "
            "err=$(readlink /proc/$$/fd/2)\n"
            "printf '%s\\0' \"$$\" \"$stat\" \"$in\" \"$out\" \"$err\" \"$@\" > '" +
                record + ".part' && mv '" + record + ".part' '" + record + "'\n",
            true);
  const std::vector<std::string> args = {"two words", "", "line\nbreak", "'\"$HOME`"};

  ASSERT_TRUE(start_detached("probe", args, bin.path().string()));

  std::vector<std::string> recorded = larkpost::testing::recorded_arguments(bin, "probe");
  ASSERT_EQ(recorded.size(), 5 + args.size());
  // /proc/<pid>/stat: pid (comm) state ppid pgrp session ...
  std::istringstream stat(recorded[1].substr(recorded[1].find(')') + 2));
  std::string state, parent, group, session;
  stat >> state >> parent >> group >> session;
  EXPECT_EQ(session, recorded[0]) << "the program leads a session of its own";
  EXPECT_NE(parent, std::to_string(getpid())) << "the program is not our child";
  EXPECT_EQ(recorded[2], "/dev/null");
  EXPECT_EQ(recorded[3], "/dev/null");
  EXPECT_EQ(recorded[4], "/dev/null");
  EXPECT_EQ(std::vector<std::string>(recorded.begin() + 5, recorded.end()), args);
}

TEST(StartDetached, RefusesAnArgumentHoldingANulByte) {
  TempDir bin;
  larkpost::testing::install_recording_launcher(bin, "probe");
  const std::vector<std::string> args = {"a\0b"s};
  auto started = start_detached("probe", args, bin.path().string());
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Invalid argument");
}

// Every kind of start finds the program and fails to execute it the same way. The detached and
// waited-for starts report the operating system's text; a helper run ends with status 127.
TEST(ProcessStart, EveryKindReportsWhyTheProgramCannotRun) {
  TempDir bin;
  bin.write("no-interpreter", "#!/nonexistent/interpreter\n", true);
  bin.write("no-format", "plain text, neither a script nor a binary\n", true);
  bin.write("not-executable", "#!/bin/sh\n");
  const std::string path_env = bin.path().string();
  using Start = std::function<std::string(const std::string&)>;
  const std::pair<const char*, Start> kinds[] = {
      {"detached",
       [&](const std::string& program) {
         auto started = start_detached(program, {}, path_env);
         return started ? "ran"s : started.error();
       }},
      {"inherited",
       [&](const std::string& program) {
         return outcome_of(run_inherited(program, {}, path_env));
       }},
      {"capturing",
       [&](const std::string& program) {
         return outcome_of(run_capturing_output(program, {}, path_env, [](std::string_view) {}));
       }},
      {"with input",
       [&](const std::string& program) {
         return outcome_of(run_with_input(program, {}, path_env, "input"));
       }},
      {"helper",
       [&](const std::string& program) {
         auto run = HelperRun::start((bin.path() / program).string(), {program},
                                     KeptStream::standard_output);
         return run ? "status " + std::to_string(run->finish().status) : "not started"s;
       }},
  };
  struct Case {
    std::string program;
    std::string error;
  };
  const Case cases[] = {
      {"missing", "No such file or directory"},
      {"not-executable", "No such file or directory"},
      {"no-interpreter", "No such file or directory"},
      {"no-format", "Exec format error"},
  };
  for (const auto& [kind, start] : kinds) {
    for (const Case& c : cases) {
      const std::string expected = kind == "helper"s ? "status 127" : c.error;
      EXPECT_EQ(start(c.program), expected) << kind << " " << c.program;
    }
  }
}

TEST(WaitedRun, ReportsTheExitStatusOrNoneWhenASignalEndedIt) {
  TempDir bin;
  bin.write("exits", "#!/bin/sh\nexit \"$1\"\n", true);
  bin.write("killed", "#!/bin/sh\nkill -9 $$\n", true);
  EXPECT_EQ(outcome_of(run_inherited("exits", {"0"}, bin.path().string())), "status 0");
  EXPECT_EQ(outcome_of(run_inherited("exits", {"7"}, bin.path().string())), "status 7");
  EXPECT_EQ(outcome_of(run_inherited("killed", {}, bin.path().string())), "signal");
}

// Output far larger than a pipe holds arrives whole and in order.
TEST(WaitedRun, CapturingHandsOverAllOfStandardOutput) {
  TempDir bin;
  bin.write("chatty", "#!/bin/sh\nseq 1 50000\necho \"$1\"\nexit 3\n", true);
  std::string captured;
  const auto run = run_capturing_output("chatty", {"last words"}, bin.path().string(),
                                        [&](std::string_view chunk) { captured += chunk; });
  EXPECT_EQ(outcome_of(run), "status 3");
  std::string expected;
  for (int n = 1; n <= 50000; ++n) {
    expected += std::to_string(n) + "\n";
  }
  EXPECT_EQ(captured, expected + "last words\n");
}

TEST(WaitedRun, WithInputDeliversItOrReportsABrokenPipe) {
  TempDir bin;
  const std::string copy = (bin.path() / "copy").string();
  bin.write("reader", "#!/bin/sh\ncat > '" + copy + "'\necho noise\necho noise >&2\n", true);
  bin.write("deaf", "#!/bin/sh\nexit 5\n", true);
  const std::string input = "secret\n" + std::string(1 << 20, 'x');

  EXPECT_EQ(outcome_of(run_with_input("reader", {}, bin.path().string(), input)), "status 0");
  EXPECT_EQ(larkpost::testing::read_file(copy), input);

  // More than a pipe holds, so the write is still going on when the program ends.
  EXPECT_EQ(outcome_of(run_with_input("deaf", {}, bin.path().string(), input)), "Broken pipe");
}

// The install chain keeps what the privileged step says on standard error, read to the end however
// much there is, and names every program that runs as root by its path, which PATH never changes.
TEST(WaitedRun, KeepsStandardErrorUpToItsLimitAndRunsANamedPathItself) {
  TempDir bin;
  TempDir decoy;
  const std::string step =
      bin.write("step", "#!/bin/sh\nseq 1 50000 >&2\necho \"$1\" >&2\nexit 3\n", true).string();
  decoy.write(step.substr(1), "#!/bin/sh\nexit 9\n", true);
  struct Case {
    const char* name;
    bool with_input;
  };
  for (const Case& test : {Case{"inherited", false}, Case{"with input", true}}) {
    SCOPED_TRACE(test.name);
    ErrorOutput errors{8, {}};
    const auto run = test.with_input
                         ? run_with_input(step, {"last"}, decoy.path().string(), "pw\n", &errors)
                         : run_inherited(step, {"last"}, decoy.path().string(), &errors);
    EXPECT_EQ(outcome_of(run), "status 3");
    EXPECT_EQ(errors.text, "1\n2\n3\n4\n");
  }
}

// The program starts clean whatever this thread blocks or this process ignores.
TEST(ProcessStart, ProgramsStartWithNoBlockedSignalsAndSigpipeAtItsDefault) {
  TempDir bin;
  // Shell built-ins only: a command run from the script would read the status while the shell,
  // starting it, blocks every signal.
  const std::string report =
      bin.write("report",
                "#!/bin/sh\nwhile read -r name value; do\n"
                "  case $name in SigBlk:|SigIgn:) echo \"$name $value\";; esac\n"
                "done < /proc/$$/status\n",
                true)
          .string();
  sigset_t usr1;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigset_t previous_mask;
  pthread_sigmask(SIG_BLOCK, &usr1, &previous_mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous_action {};
  sigaction(SIGPIPE, &ignore, &previous_action);

  std::string captured;
  const auto run = run_capturing_output("report", {}, bin.path().string(),
                                        [&](std::string_view chunk) { captured += chunk; });
  std::optional<HelperRun> helper =
      HelperRun::start(report, {"report"}, KeptStream::standard_output);

  sigaction(SIGPIPE, &previous_action, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  ASSERT_TRUE(run) << run.error();
  ASSERT_TRUE(helper);
  for (const std::string& status : {captured, helper->finish().output}) {
    std::istringstream lines(status);
    std::string name;
    std::string blocked;
    std::string ignored;
    lines >> name >> blocked >> name >> ignored;
    EXPECT_EQ(std::stoull(blocked, nullptr, 16), 0u) << status;
    EXPECT_EQ(std::stoull(ignored, nullptr, 16) & (1u << (SIGPIPE - 1)), 0u) << status;
  }
}

}  // namespace
}  // namespace larkpost::support
