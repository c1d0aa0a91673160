#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace larkpost::update::install {

// Whether the last component of an archive entry's path has the file extension "AppImage", with
// that exact case: the component contains a dot that is not its first character, and the text
// after its last dot is "AppImage". "x/Larkpost.AppImage" qualifies; ".AppImage",
// "Larkpost.appimage" and "Larkpost.AppImage.zsync" do not.
[[nodiscard]] bool has_appimage_extension(std::string_view entry_path);

enum class ArchiveExtraction { extracted, no_appimage_entry };

// Reads `package` as a gzip-compressed tar archive and writes the first regular-file entry whose
// path has the "AppImage" extension to `destination`, as a new file that takes only the entry's
// read, write and execute bits (never set-id or sticky). Entries that cannot be read are skipped;
// a stream that stops being readable ends the walk. Nothing is written anywhere but
// `destination`: the entry's path only selects the entry. Fails with the archive reader's or the
// operating system's message; a failed write may leave a partial file at `destination`.
[[nodiscard]] std::expected<ArchiveExtraction, std::string> extract_appimage_entry(
    std::span<const std::byte> package, const std::string& destination);

}  // namespace larkpost::update::install
