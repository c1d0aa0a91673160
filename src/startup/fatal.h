#pragma once

#include <string_view>

namespace larkpost::startup {

// Start-up failures: the message on standard error, then exit status 101.
[[noreturn]] void fatal(std::string_view message);

}  // namespace larkpost::startup
