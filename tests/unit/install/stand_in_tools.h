#pragma once

#include <string>
#include <vector>

#include "test_files.h"

namespace larkpost::update::install::testing {

// Recording stand-ins for pkexec, zenity, kdialog and sudo: small shell scripts in a directory
// that a test puts on the install environment's PATH. Each call records its arguments, its
// environment, its standard input when its first argument is "-S", and a copy of its last
// argument when that is a file; it prints the scripted output and exits with the scripted status
// or runs a given command.
class StandInTools {
 public:
  StandInTools();

  // The directory to use as PATH; a tool that was never added is absent from it.
  [[nodiscard]] const std::string& path() const { return bin_; }

  // Adds `name`. Call n exits with exit_codes[n-1], or the last code once the list runs out.
  void add(const std::string& name, std::vector<int> exit_codes, const std::string& output = "");
  // Adds `name`, which records its call like the others and then runs the shell `command` (its
  // arguments are "$@") and exits with the command's status.
  void add_running(const std::string& name, const std::string& command);

  // One entry per call: the arguments after the program name.
  [[nodiscard]] std::vector<std::vector<std::string>> calls(const std::string& name) const;
  [[nodiscard]] std::string standard_input(const std::string& name, int call) const;
  [[nodiscard]] std::string package_copy(const std::string& name, int call) const;
  // Arguments and environments of every call of every tool, for looking for leaked secrets.
  [[nodiscard]] std::string everything_recorded() const;

 private:
  void write_script(const std::string& name, const std::string& action) const;
  [[nodiscard]] std::string record(const std::string& name, int call,
                                   const std::string& kind) const;

  TempDir root_;
  std::string bin_;
  std::string log_;
};

}  // namespace larkpost::update::install::testing
