#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace larkpost::services::shell {

// Maps a name that a page may pass as "open"'s `with` argument to the program that is run,
// ignoring letter case ("Firefox" → "firefox", "chrome" and "google chrome" → "google-chrome").
// A name outside the table gives the argument-decoding detail "unknown program <name>".
[[nodiscard]] std::expected<std::string, std::string> program_for_name(std::string_view name);

}  // namespace larkpost::services::shell
