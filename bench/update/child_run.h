#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace larkpost::bench {

// What a run of this benchmark's own program in a child process printed, and its peak RSS: each
// measurement gets a fresh process, so one case's peak is not another's.
struct ChildOutput {
  std::string text;
  long peak_kib = 0;
};

// Runs `arguments` (the program first) in a child and waits for it; a child that does not exit
// with status 0 ends the benchmark with `what` on standard error.
inline ChildOutput run_child(const std::vector<std::string>& arguments, const char* what) {
  int out[2];
  if (pipe(out) != 0)
    std::exit(2);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  ChildOutput output;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    output.text.append(buffer, n);
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(2);
  }
  output.peak_kib = usage.ru_maxrss;
  return output;
}

}  // namespace larkpost::bench
