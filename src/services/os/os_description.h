#pragma once

#include <string>

namespace larkpost::services::os {

// The seven values of the system-information object that every page of the main window reads.
struct OsDescription {
  std::string eol;
  std::string os_type;
  std::string platform;
  std::string family;
  std::string version;
  std::string arch;
  std::string exe_extension;
};

// This platform's description, with `version` the rendered distribution version.
[[nodiscard]] OsDescription describe_os(std::string version);

}  // namespace larkpost::services::os
