#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/update/install/secret_buffer.h"

namespace larkpost::update::install {

// Runs system programs without a shell. Each program is looked up by name in the given PATH value
// and started with the process's own environment; a program that cannot be found fails to start
// with "No such file or directory". Errors are the operating system's message texts. All functions
// block the calling thread until the program has ended; any thread may call them.

// Arguments after the program name; argv[0] is the program name itself.
using ProgramArguments = std::vector<std::string>;

// The exit status when the program exited normally, std::nullopt when a signal ended it.
using ExitStatus = std::optional<int>;

// Standard streams inherited from this process.
[[nodiscard]] std::expected<ExitStatus, std::string> run_inherited(
    std::string_view name, const ProgramArguments& arguments,
    const std::optional<std::string>& path_value);

struct CapturedRun {
  ExitStatus status;
  SecretBuffer standard_output;
};

// Standard output captured whole into wiped-on-release memory; standard input and error inherited.
[[nodiscard]] std::expected<CapturedRun, std::string> run_capturing_output(
    std::string_view name, const ProgramArguments& arguments,
    const std::optional<std::string>& path_value);

// Writes `input` to the program's standard input and closes it. Its standard output and error go
// to /dev/null, so a program that writes a lot can never block on an unread pipe. A program that
// exits without reading its input makes the write fail with "Broken pipe"; the program is still
// waited for before the error is returned.
[[nodiscard]] std::expected<ExitStatus, std::string> run_with_input(
    std::string_view name, const ProgramArguments& arguments,
    const std::optional<std::string>& path_value, std::string_view input);

}  // namespace larkpost::update::install
