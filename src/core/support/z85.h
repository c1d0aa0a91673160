#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace larkpost::support {

// Encodes 16 bytes as 20 characters of the Z85 alphabet (ZeroMQ RFC 32): four big-endian 32-bit
// words, five digits each, most significant digit first.
[[nodiscard]] std::string z85_encode(const std::array<std::uint8_t, 16>& bytes);

}  // namespace larkpost::support
