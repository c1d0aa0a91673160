#pragma once

#include <string>
#include <string_view>

namespace larkpost::update::install {

// Where the system file `absolute_path` ("/usr/bin/pkexec") is. It is the path itself, except in
// test builds, which look below the directory LARKPOST_TEST_SYSTEM_ROOT names when it is set, so
// that end-to-end tests can put stand-ins for the programs that run as root there. A release
// build reads no such variable.
[[nodiscard]] std::string system_file(std::string_view absolute_path);

}  // namespace larkpost::update::install
