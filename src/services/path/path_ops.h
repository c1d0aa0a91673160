#pragma once

#include <string>
#include <string_view>
#include <vector>

// Lexical operations on POSIX paths: "/" separates components, and nothing here looks at the
// file system, so symbolic links are not followed.
namespace larkpost::services::path {

// The last component, as basename(1) gives it: trailing slashes are ignored, "" gives "." and a
// path of slashes only gives "/". A `suffix` is removed from the result when the result ends
// with it and is not the suffix itself.
[[nodiscard]] std::string basename(std::string_view path, std::string_view suffix = {});

// Everything before the last component, as dirname(1) gives it: "a" gives ".", "/a" and "/" give
// "/", and "" gives ".".
[[nodiscard]] std::string dirname(std::string_view path);

// The text after the last "." of the last component, without the dot; "" when the component has
// no dot or only a leading one (".profile").
[[nodiscard]] std::string extname(std::string_view path);

[[nodiscard]] bool is_absolute(std::string_view path);

// Collapses repeated slashes, drops "." components and a trailing slash, and removes each ".."
// together with the component before it. ".." at the root stays at the root; leading ".." of a
// relative path are kept. "" gives ".".
[[nodiscard]] std::string normalize(std::string_view path);

// The parts written one after another with "/" between them, then normalised. Empty parts are
// skipped, and an absolute part after the first does not restart the path.
[[nodiscard]] std::string join(const std::vector<std::string>& parts);

// The absolute path that `parts` name when taken one after another from `working_directory`
// (itself absolute): an absolute part restarts from the root. The result is normalised.
[[nodiscard]] std::string resolve(std::string_view working_directory,
                                  const std::vector<std::string>& parts);

}  // namespace larkpost::services::path
