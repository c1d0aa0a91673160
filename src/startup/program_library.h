#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/owner_entry.h"

namespace larkpost::startup {

// Everything of the program past the single-instance hand-over lives in this private shared
// library, so that a later launch never loads GTK or WebKit.
inline constexpr const char* kProgramLibraryName = "liblarkpost-desktop-shell.so";

// Where the program library of the program file `program` may be, in the order tried: the
// program's private library directory in an installation (`bin/../lib/larkpost-desktop`, as the
// packages and AppImages lay it out), then beside the program (a build tree).
[[nodiscard]] std::vector<std::filesystem::path> program_library_candidates(
    const std::filesystem::path& program);

// Opens the first of `candidates` that exists and returns its entry. The error says that none
// exists, naming the places looked in, or why the one found did not load.
[[nodiscard]] std::expected<OwnerEntry, std::string> open_program_library(
    const std::vector<std::filesystem::path>& candidates);

}  // namespace larkpost::startup
