#pragma once

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/update/install/file_calls.h"

namespace larkpost::update::install {

// Whether the last component of an archive entry's path has the file extension "AppImage", with
// that exact case: the component contains a dot that is not its first character, and the text
// after its last dot is "AppImage". "x/Larkpost.AppImage" qualifies; ".AppImage",
// "Larkpost.appimage" and "Larkpost.AppImage.zsync" do not.
[[nodiscard]] bool has_appimage_extension(std::string_view entry_path);

// Reads `package` as a gzip-compressed tar archive and writes the content of the first
// regular-file entry whose path has the "AppImage" extension to `fd` through `calls.write`.
// Returns that entry's read, write and execute bits (never set-id or sticky), or std::nullopt when
// no entry qualifies. Entries that cannot be read are skipped; a stream that stops being readable
// ends the walk. Nothing is written anywhere but `fd`: the entry's path only selects the entry.
// Fails with the archive reader's or the operating system's message, possibly after part of the
// entry was written.
[[nodiscard]] std::expected<std::optional<mode_t>, std::string> extract_appimage_entry(
    std::span<const std::byte> package, int fd, const FileCalls& calls);

}  // namespace larkpost::update::install
