// Wall and processor time of a second launch, from exec to exit with its call answered, next to
// `gdbus call` making the same call from a fresh process. The runs of each command alternate, on a
// private bus whose single-instance name this program owns.
//
// Usage: instance_bench [runs]   (default 30). Exits with status 1 when a command did not hand
// over: no exit with status 0, or no call answered. No display is needed: a later launch of the
// program never loads the window toolkit.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <iostream>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "core/instance/bus_names.h"
#include "core/instance/owner_connection.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using larkpost::instance::BusNames;

struct Command {
  std::string label;
  std::vector<std::string> argv;
  std::vector<double> wall;
  std::vector<double> cpu;
  std::string failure;  // why the command did not hand over; empty while it does
};

struct Timing {
  double wall;  // seconds from exec to exit
  double cpu;   // user and system seconds of the process
};

// Runs `argv` once and returns its times, or why it did not exit with status 0 within the time
// limit.
std::expected<Timing, std::string> time_run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto start = Clock::now();
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return std::unexpected("could not be started");
  }
  posix_spawn_file_actions_destroy(&actions);
  const auto deadline = start + std::chrono::seconds(30);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::unexpected("still running after 30 s");
    }
    usleep(200);
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status)) {
    return std::unexpected("ended by signal " + std::to_string(WTERMSIG(status)));
  }
  if (WEXITSTATUS(status) != 0) {
    return std::unexpected("exited with status " + std::to_string(WEXITSTATUS(status)));
  }
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return Timing{wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string start_bus(GSubprocess** daemon) {
  *daemon = g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                           G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                             nullptr, "dbus-daemon", "--session", "--nofork", "--print-address=1",
                             nullptr);
  if (*daemon == nullptr) {
    return {};
  }
  GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(*daemon));
  gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
  std::string address = line != nullptr ? line : "";
  g_free(line);
  g_object_unref(lines);
  return address;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

  GSubprocess* daemon = nullptr;
  const std::string address = start_bus(&daemon);
  if (address.empty()) {
    std::cerr << "dbus-daemon did not start\n";
    return 1;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  const BusNames names = larkpost::instance::bus_names_for("com.brisklane.larkpost");
  std::atomic<int> calls = 0;
  auto owner = larkpost::instance::OwnerConnection::claim(address, names);
  if (!owner) {
    std::cerr << "could not own " << names.bus_name << "\n";
    return 1;
  }
  (*owner)->receive_with([&calls](std::vector<std::string>, std::string) { ++calls; });

  const auto command = [](std::string label, std::vector<std::string> argv) {
    Command made;
    made.label = std::move(label);
    made.argv = std::move(argv);
    return made;
  };
  std::vector<Command> commands = {
      command("gdbus call", {GDBUS_PROGRAM, "call", "--session", "--dest", names.bus_name,
                             "--object-path", names.object_path, "--method",
                             std::string(larkpost::instance::kInterfaceName) + "." +
                                 larkpost::instance::kMethodName,
                             "['" LARKPOST_BINARY "', 'larkpost://inbox']", "'/tmp'"}),
      command("hand-over alone", {GUARD_ONLY_LAUNCH, "larkpost://inbox"}),
      command("larkpost-desktop", {LARKPOST_BINARY, "larkpost://inbox"}),
  };

  for (int run = 0; run < runs; ++run) {
    for (Command& command : commands) {
      if (!command.failure.empty()) {
        continue;
      }
      const int before = calls;
      const auto timing = time_run(command.argv);
      if (!timing) {
        command.failure = timing.error();
        continue;
      }
      if (calls != before + 1) {
        command.failure = "made " + std::to_string(calls - before) + " calls instead of one";
        continue;
      }
      command.wall.push_back(timing->wall);
      command.cpu.push_back(timing->cpu);
    }
  }

  const Command& reference = commands[0];
  std::printf("second launch, %d runs each: medians from exec to exit with the call answered\n",
              runs);
  std::printf("  %-18s %10s %8s %10s %8s\n", "", "wall ms", "ratio", "cpu ms", "ratio");
  for (const Command& command : commands) {
    if (!command.failure.empty() || !reference.failure.empty()) {
      std::printf("  %-18s did not hand over: %s\n", command.label.c_str(),
                  command.failure.empty() ? "no reference" : command.failure.c_str());
      continue;
    }
    const double wall = median(command.wall);
    const double cpu = median(command.cpu);
    std::printf("  %-18s %10.1f %8.2f %10.1f %8.2f\n", command.label.c_str(), wall * 1000,
                wall / median(reference.wall), cpu * 1000, cpu / median(reference.cpu));
  }

  owner->reset();
  g_subprocess_force_exit(daemon);
  g_subprocess_wait(daemon, nullptr, nullptr);
  g_object_unref(daemon);
  const bool all_handed_over =
      std::ranges::all_of(commands, [](const Command& command) { return command.failure.empty(); });
  return all_handed_over ? 0 : 1;
}
