/*
 * Starts small scripts with start_detached() and checks both the surroundings they run in and the
 * errors for programs that cannot run. The first test's script writes down what it sees of itself,
 * and recorded_arguments() hands that record back as a list. A temporary directory serves as the
 * search path, so only the files written there can be found.
 */
#include "core/support/detached_start.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "launcher_recorder.h"
#include "support/temp_dir.h"

namespace larkpost::services::shell {
namespace {

using larkpost::testing::TempDir;

TEST(StartDetached, RunsInItsOwnSessionWithNullStreamsAndVerbatimArguments) {
  TempDir bin;
  const std::string record = (bin.path() / "probe.args").string();
  // The record separates its fields with NUL because the arguments may contain newlines. It is
  // written under a ".part" name and then renamed, so a reader never sees half of it.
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

  std::vector<std::string> recorded = testing::recorded_arguments(bin, "probe");
  // The script puts five fields of its own before the arguments: process id, stat line and the
  // three stream targets.
  ASSERT_EQ(recorded.size(), 5 + args.size());
  // /proc/<pid>/stat: pid (comm) state ppid pgrp session ...
  std::istringstream stat(recorded[1].substr(recorded[1].find(')') + 2));
  // Everything up to the closing bracket is already cut off. A line "123 (probe) S 1 123 123" thus
  // yields state "S", parent "1", group "123" and session "123".
  std::string state, parent, group, session;
  stat >> state >> parent >> group >> session;
  // A session carries the process id of its leader, so equality means that the program leads it.
  EXPECT_EQ(session, recorded[0]) << "the program leads a session of its own";
  EXPECT_NE(parent, std::to_string(getpid())) << "the program is not our child";
  EXPECT_EQ(recorded[2], "/dev/null");
  EXPECT_EQ(recorded[3], "/dev/null");
  EXPECT_EQ(recorded[4], "/dev/null");
  EXPECT_EQ(std::vector<std::string>(recorded.begin() + 5, recorded.end()), args);
}

TEST(StartDetached, ReportsTheOperatingSystemErrorWhenTheProgramCannotRun) {
  TempDir bin;
  bin.write("no-interpreter", "#!/nonexistent/interpreter\n", true);
  bin.write("no-format", "plain text, neither a script nor a binary\n", true);
  // Written without the executable flag that the other two files get.
  bin.write("not-executable", "#!/bin/sh\n");
  struct Case {
    std::string program;
    std::string error;
  };
  // A file that is not executable is passed over in the search and reported as missing, not as a
  // permission error. A script whose interpreter is absent gives the same text, because the system
  // reports the interpreter's absence. A file of unknown format fails and is not retried through a
  // shell.
  const Case cases[] = {
      {"missing", "No such file or directory"},
      {"not-executable", "No such file or directory"},
      {"no-interpreter", "No such file or directory"},
      {"no-format", "Exec format error"},
  };
  for (const Case& c : cases) {
    auto started = start_detached(c.program, {}, bin.path().string());
    ASSERT_FALSE(started) << c.program;
    EXPECT_EQ(started.error(), c.error) << c.program;
  }
}

}  // namespace
}  // namespace larkpost::services::shell
