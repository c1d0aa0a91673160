#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

namespace larkpost::bridge {

// Fills the span from a random source; false when the source fails.
using RandomSource = std::function<bool(std::span<std::uint8_t>)>;

// The operating system's random source (getrandom).
bool os_random(std::span<std::uint8_t> out);

// The key pages must present with every call: 16 random bytes as 20 Z85 characters. Made once
// per run, before any window exists; it appears in page scripts and nowhere else.
[[nodiscard]] std::expected<std::string, std::string> make_invoke_key(
    const RandomSource& random = os_random);

}  // namespace larkpost::bridge
