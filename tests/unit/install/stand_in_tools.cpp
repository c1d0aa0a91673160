/*
 * Builds fake command-line tools from one shell template and reads back what they recorded. The
 * scripts and this class share only the log directory: a counter file per tool numbers its calls
 * from 1, and each record's file name carries that number. Calls of one tool have to run one after
 * another, since the counter is read and then rewritten without a lock.
 */
#include "stand_in_tools.h"

#include <filesystem>

namespace larkpost::update::install::testing {
namespace {

// The script runs with the test process's own environment, so it finds cat, cp and env there.
constexpr const char* kScript = R"(#!/bin/sh
log='@LOG@'
name='@NAME@'
n=$(( $(cat "$log/$name.count" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$log/$name.count"
for argument in "$@"; do printf '%s\0' "$argument"; done > "$log/$name.$n.args"
env > "$log/$name.$n.env"
if [ "$1" = "-S" ]; then cat > "$log/$name.$n.stdin"; fi
eval "last=\${$#}"
if [ -f "$last" ]; then cp "$last" "$log/$name.$n.package"; fi
if [ -f "$log/$name.out" ]; then cat "$log/$name.out"; fi
@ACTION@
)";

// Line n of the exit file is the status for call n. With codes 1 and 0, call 1 exits with 1, call
// 2 with 0, and call 3 finds no line and repeats the last, 0.
constexpr const char* kScriptedExit = R"(code=$(sed -n "${n}p" "$log/$name.exit")
if [ -z "$code" ]; then code=$(tail -n 1 "$log/$name.exit"); fi
exit "$code")";

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, or the loop would never end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace

// Both paths lie inside root_, which the class declares first and so constructs first.
StandInTools::StandInTools()
    : bin_(root_.make_directory("bin")), log_(root_.make_directory("log")) {}

void StandInTools::add(const std::string& name, std::vector<int> exit_codes,
                       const std::string& output) {
  // At least one code is needed, as the script falls back on the last line.
  std::string codes;
  for (int code : exit_codes) {
    codes += std::to_string(code) + "\n";
  }
  write_file(log_ + "/" + name + ".exit", codes);
  if (!output.empty()) {
    write_file(log_ + "/" + name + ".out", output);
  }
  write_script(name, kScriptedExit);
}

void StandInTools::add_running(const std::string& name, const std::string& command) {
  write_script(name, command);
}

void StandInTools::write_script(const std::string& name, const std::string& action) const {
  // The action goes in last, so placeholder text inside a command is left as it is.
  const std::string script = replace_all(
      replace_all(replace_all(kScript, "@LOG@", log_), "@NAME@", name), "@ACTION@", action);
  write_file(bin_ + "/" + name, script, 0755);
}

std::vector<std::vector<std::string>> StandInTools::calls(const std::string& name) const {
  std::vector<std::vector<std::string>> calls;
  // Stops at the first number without a record, so a tool that never ran gives an empty list.
  for (int call = 1; std::filesystem::exists(record(name, call, "args")); ++call) {
    const std::string raw = read_file(record(name, call, "args"));
    std::vector<std::string> arguments;
    // Each argument ends with a NUL, so "dpkg\0-i\0" splits into two and an empty argument is
    // kept. A call without arguments leaves an empty file and an empty list.
    for (std::size_t start = 0; start < raw.size();) {
      const std::size_t end = raw.find('\0', start);
      arguments.push_back(raw.substr(start, end - start));
      start = end + 1;
    }
    calls.push_back(arguments);
  }
  return calls;
}

std::string StandInTools::standard_input(const std::string& name, int call) const {
  return read_file(record(name, call, "stdin"));
}

std::string StandInTools::package_copy(const std::string& name, int call) const {
  return read_file(record(name, call, "package"));
}

std::string StandInTools::everything_recorded() const {
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(log_)) {
    const std::string file = entry.path().string();
    // Standard input is left out because a password belongs there; its presence would hide a real
    // leak.
    if (file.ends_with(".args") || file.ends_with(".env")) {
      all += read_file(file);
    }
  }
  return all;
}

std::string StandInTools::record(const std::string& name, int call, const std::string& kind) const {
  return log_ + "/" + name + "." + std::to_string(call) + "." + kind;
}

}  // namespace larkpost::update::install::testing
