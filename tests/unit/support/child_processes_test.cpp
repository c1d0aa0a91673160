#include "core/support/child_processes.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace larkpost::support {
namespace {

namespace fs = std::filesystem;

// A stand-in for /proc: the threads' children lists and each child's stat line.
class ChildProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    proc_ = fs::path(::testing::TempDir()) /
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(proc_);
    fs::create_directories(proc_ / "self" / "task");
  }
  void TearDown() override { fs::remove_all(proc_); }

  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  void thread(const std::string& tid, const std::string& children) {
    write(proc_ / "self" / "task" / tid / "children", children);
  }
  void child(const std::string& pid, const std::string& name, char state) {
    write(proc_ / pid / "stat", pid + " (" + name + ") " + state + " 1 1 1 0 -1\n");
  }

  fs::path proc_;
};

TEST_F(ChildProcesses, CountsTheChildrenOfEveryThreadThatStillRun) {
  thread("100", "201 202 ");
  thread("101", "203 ");
  thread("102", "");
  child("201", "WebKitNetworkPr", 'S');
  child("202", "bwrap", 'R');
  // A name may hold what the stat line's fields are made of.
  child("203", "a) Z (b", 'D');
  EXPECT_EQ(running_child_processes(proc_), 3u);
}

TEST_F(ChildProcesses, LeavesOutEndedAndVanishedChildren) {
  thread("100", "201 202 203 204 ");
  child("201", "bwrap", 'Z');
  child("202", "xdg-dbus-proxy", 'X');
  child("203", "WebKitWebProces", 'S');
  // 204 ended and was waited for between the two reads: no stat of it is left.
  EXPECT_EQ(running_child_processes(proc_), 1u);
}

TEST_F(ChildProcesses, NoneWithoutTheKernelsLists) {
  EXPECT_EQ(running_child_processes(proc_), 0u) << "no children files";
  EXPECT_EQ(running_child_processes(proc_ / "absent"), 0u) << "no proc file system";
  thread("100", "not a list");
  EXPECT_EQ(running_child_processes(proc_), 0u);
}

TEST(ChildProcessesOfThisProcess, SeesAChildWhileItRunsAndNotOnceItHasEnded) {
  ASSERT_EQ(running_child_processes("/proc"), 0u);
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Runs until the test closes its end of the pipe.
    close(gate[1]);
    char byte;
    _exit(static_cast<int>(read(gate[0], &byte, 1)));
  }
  close(gate[0]);
  EXPECT_EQ(running_child_processes("/proc"), 1u);
  close(gate[1]);
  siginfo_t ended{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(running_child_processes("/proc"), 0u) << "ended, not yet waited for";
  ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
  EXPECT_EQ(running_child_processes("/proc"), 0u);
}

}  // namespace
}  // namespace larkpost::support
