#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace larkpost::testing {

// Puts a program `name` into `bin` that writes its arguments, NUL-separated, to `<name>.args` in
// `bin`, renaming into place so a reader never sees half a record.
inline void install_recording_launcher(const TempDir& bin, const std::string& name) {
  const std::string record = (bin.path() / (name + ".args")).string();
  bin.write(name,
            "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record + ".part' && mv '" + record +
                ".part' '" + record + "'\n",
            true);
}

// The arguments the launcher `name` recorded. Detached launchers finish on their own time, so this
// waits for the record; an empty list means none appeared within a generous grace period.
inline std::vector<std::string> recorded_arguments(const TempDir& bin, const std::string& name) {
  const std::filesystem::path record = bin.path() / (name + ".args");
  for (int attempt = 0; attempt < 1000 && !std::filesystem::exists(record); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(record, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    arguments.push_back(bytes.substr(start, end - start));
  }
  return arguments;
}

}  // namespace larkpost::testing
