#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

// IPv4 and IPv6 addresses as hosts of URLs: https://url.spec.whatwg.org/#ip-address

namespace larkpost::url {

using Ipv4Address = std::uint32_t;
using Ipv6Address = std::array<std::uint16_t, 8>;

// https://url.spec.whatwg.org/#ends-in-a-number-checker
[[nodiscard]] bool ends_in_a_number(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv4-parser
// Accepts the numeric forms too: hex ("0x7f.1"), octal ("0177.1") and fewer than four parts.
[[nodiscard]] std::expected<Ipv4Address, std::string> ipv4_parse(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv6-parser
// `input` is the text between the brackets.
[[nodiscard]] std::expected<Ipv6Address, std::string> ipv6_parse(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv4-serializer
[[nodiscard]] std::string ipv4_serialize(Ipv4Address address);

// https://url.spec.whatwg.org/#concept-ipv6-serializer (without the brackets)
[[nodiscard]] std::string ipv6_serialize(const Ipv6Address& address);

}  // namespace larkpost::url
