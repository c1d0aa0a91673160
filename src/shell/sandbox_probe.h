#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace larkpost::shell {

// How a run of the namespace test ended.
struct ProbeOutcome {
  bool exited = false;  // false: a signal ended it
  int status = 0;       // the exit status, or the signal's number
  std::string errors;   // what it wrote to standard error, at most 4 KiB of it
};

// The arguments that make bubblewrap build what WebKit's web-process sandbox builds (new PID,
// IPC, UTS and network namespaces, a user namespace of its own where it runs unprivileged, a
// fresh /proc and /dev) and run `true_program` in it.
[[nodiscard]] std::vector<std::string> namespace_test_arguments(const std::string& true_program);

// A started run of bubblewrap. Start-up starts it as early as it can and waits for it just before
// the first web process is needed, so that the few milliseconds it takes overlap the rest of
// start-up. It is killed when the thread that started it ends, so a process that ends early (a
// later instance handing over its command line) never leaves it running.
class SandboxProbe {
 public:
  // Runs `bwrap` with `arguments`, standard input and output on /dev/null. nullopt when `bwrap`
  // is not an executable file or cannot be started.
  [[nodiscard]] static std::optional<SandboxProbe> start(const std::string& bwrap,
                                                         const std::vector<std::string>& arguments);

  SandboxProbe(SandboxProbe&& other) noexcept;
  // Swaps, so the run this object held ends with `other`.
  SandboxProbe& operator=(SandboxProbe&& other) noexcept;
  SandboxProbe(const SandboxProbe&) = delete;
  SandboxProbe& operator=(const SandboxProbe&) = delete;
  // Kills and reaps a run that nobody waited for.
  ~SandboxProbe();

  // Waits for the run to end. Call once.
  [[nodiscard]] ProbeOutcome finish();

 private:
  SandboxProbe(pid_t child, int errors);

  pid_t child_;
  int errors_;
};

}  // namespace larkpost::shell
