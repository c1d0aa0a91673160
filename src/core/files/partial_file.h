#pragma once

#include <expected>
#include <string>

namespace larkpost::files {

// A download is written under a hidden name of its own in the chosen folder and takes the chosen
// name only once it is complete, so the chosen name never holds part of a file, and a download
// that fails or is abandoned leaves nothing that looks like the real thing.

// Creates an empty hidden file with a unique name in `folder` for a download to be written to and
// answers its path, or the system's error text.
[[nodiscard]] std::expected<std::string, std::string> reserve_partial_file(
    const std::string& folder);

// Renames the complete `partial` file to `target`, replacing a file of that name (the user has
// agreed to replace it), or answers the system's error text.
[[nodiscard]] std::expected<void, std::string> complete_partial_file(const std::string& partial,
                                                                     const std::string& target);

// Removes `partial` and the web engine's own intermediate file beside it (the same path with
// ".wkdownload" added), whichever exist.
void discard_partial_file(const std::string& partial);

}  // namespace larkpost::files
