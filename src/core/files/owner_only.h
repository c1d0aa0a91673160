#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace larkpost::files {

// Makes `directory` exist, creating missing parents as the XDG base-directory rules ask (0700),
// and leaves `directory` itself open to its owner only (0700), narrowing it when it already
// existed with wider permissions. Fails with "cannot create {path}: {reason}", "{path} is not a
// directory" or "cannot restrict {path}: {reason}".
[[nodiscard]] std::expected<void, std::string> make_owner_only_directory(
    const std::filesystem::path& directory);

// Makes `file` exist (empty when new, kept as it is otherwise) and open to its owner only
// (0600), narrowing it when it already existed with wider permissions. Fails with
// "cannot create {path}: {reason}" or "cannot restrict {path}: {reason}".
[[nodiscard]] std::expected<void, std::string> make_owner_only_file(
    const std::filesystem::path& file);

}  // namespace larkpost::files
