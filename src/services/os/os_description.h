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

// The system-information page script (os.js) with `description` filled in: it defines
// window.__LARKPOST_OS__, a non-writable, non-configurable property holding a frozen object with
// the seven members. The values enter the script only as a script literal
// (runtime::script_literal), so any text arrives intact and can end neither the literal nor a
// script element.
[[nodiscard]] std::string os_page_script(const OsDescription& description);

}  // namespace larkpost::services::os
