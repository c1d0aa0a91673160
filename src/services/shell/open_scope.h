#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace larkpost::services::shell {

// Targets "open" may hand to a launcher: a mailto:, tel:, http:// or https:// prefix, at least one
// word character (a letter or digit of any script, or "_"), then at least one more character that
// is not a line break. Anchored at the start only; case-sensitive.
inline constexpr std::string_view kOpenScopePattern =
    R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// Accepts `target` when it matches kOpenScopePattern; otherwise returns "Scoped command argument
// at position 0 was found, but failed regex validation " followed by the pattern. Text that is not
// valid UTF-8 never matches. The pattern is compiled once per process; any thread may call it.
[[nodiscard]] std::expected<void, std::string> check_open_scope(std::string_view target);

}  // namespace larkpost::services::shell
