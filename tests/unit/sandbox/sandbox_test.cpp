#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/sandbox/sandbox_decision.h"
#include "core/sandbox/sandbox_probe.h"
#include "support/temp_dir.h"

namespace larkpost::sandbox {
namespace {

using larkpost::testing::TempDir;

constexpr const char* kOff = "web content runs without a sandbox: ";

TEST(SandboxChoice, OnlyACleanTestRunWithBothHelpersInstalledTurnsItOn) {
  const ProbeOutcome denied{true, 1,
                            "bwrap: Creating new namespace failed: Operation not permitted\n"
                            "second line\n"};
  struct Case {
    std::optional<ProbeOutcome> probe;
    bool proxy;
    SandboxChoice expected;
  };
  const Case cases[] = {
      {ProbeOutcome{true, 0, ""}, true, {true, ""}},
      // Warnings on a clean run change nothing.
      {ProbeOutcome{true, 0, "bwrap: a warning\n"}, true, {true, ""}},
      {std::nullopt,
       true,
       {false, std::string(kOff) + "bubblewrap (/usr/bin/bwrap) is not installed"}},
      {ProbeOutcome{true, 0, ""},
       false,
       {false, std::string(kOff) + "xdg-dbus-proxy (/usr/bin/xdg-dbus-proxy) is not installed"}},
      {denied,
       true,
       {false, std::string(kOff) +
                   "bubblewrap cannot set it up here (Creating new namespace failed: Operation "
                   "not permitted)"}},
      {ProbeOutcome{true, 127, ""},
       true,
       {false, std::string(kOff) + "bubblewrap cannot set it up here (exit status 127)"}},
      {ProbeOutcome{false, 9, ""},
       true,
       {false, std::string(kOff) + "bubblewrap cannot set it up here (signal 9)"}},
      // The notice stays one line of printable text whatever bubblewrap writes.
      {ProbeOutcome{true, 1, "bwrap: a\tb\rc\x1b[31m" + std::string(300, 'x') + "\n"},
       true,
       {false, std::string(kOff) + "bubblewrap cannot set it up here (a b c [31m" +
                   std::string(190, 'x') + ")"}},
  };
  for (const auto& c : cases) {
    const SandboxChoice got = choose_sandbox(c.probe, c.proxy);
    EXPECT_EQ(got.enabled, c.expected.enabled) << c.expected.notice;
    EXPECT_EQ(got.notice, c.expected.notice);
  }
}

TEST(SandboxProbe, ReportsHowTheProgramEndedAndWhatItWroteToStandardError) {
  TempDir bin;
  // Shows that the arguments arrive in order, one word each.
  const auto denying = bin.write("bwrap",
                                 "#!/bin/sh\necho \"bwrap: denied $# $1|$2\" >&2\n"
                                 "echo 'not read' \nexit 1\n",
                                 true);
  auto run = start_sandbox_probe(denying.string(), {"--unshare-pid", "a b"});
  ASSERT_TRUE(run);
  const ProbeOutcome outcome = run->finish();
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.output, "bwrap: denied 2 --unshare-pid|a b\n");

  // Long complaints are cut.
  const auto chatty =
      bin.write("chatty", "#!/bin/sh\nhead -c 200000 /dev/zero >&2\nexit 3\n", true);
  run = start_sandbox_probe(chatty.string(), {});
  ASSERT_TRUE(run);
  const ProbeOutcome long_run = run->finish();
  EXPECT_EQ(long_run.status, 3);
  EXPECT_EQ(long_run.output.size(), 4096u);
}

TEST(SandboxProbe, DoesNotStartWhatIsMissingOrNotExecutable) {
  TempDir bin;
  const auto plain = bin.write("bwrap", "#!/bin/sh\nexit 0\n", false);
  EXPECT_FALSE(start_sandbox_probe(plain.string(), {}));
  EXPECT_FALSE(start_sandbox_probe((bin.path() / "missing").string(), {}));
}

}  // namespace
}  // namespace larkpost::sandbox
