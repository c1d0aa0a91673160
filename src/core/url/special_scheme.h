#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// https://url.spec.whatwg.org/#special-scheme

namespace larkpost::url {

// True for ftp, file, http, https, ws and wss.
[[nodiscard]] bool is_special_scheme(std::string_view scheme);

// The default port of a special scheme; absent for file and for every other scheme.
[[nodiscard]] std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace larkpost::url
