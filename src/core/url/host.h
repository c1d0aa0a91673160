#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "core/url/code_points.h"
#include "core/url/ip_address.h"

// Hosts of URLs: https://url.spec.whatwg.org/#hosts-(domains-and-ip-addresses)

namespace larkpost::url {

// A domain, an opaque host or the empty host (all kept as their serialisation), or an IP address.
using Host = std::variant<std::string, Ipv4Address, Ipv6Address>;

// https://url.spec.whatwg.org/#forbidden-host-code-point
inline constexpr ByteSet kForbiddenHostCodePoints =
    ByteSet::of("\t\n\r #/:<>?@[\\]^|").with_range(0x00, 0x00);

// https://url.spec.whatwg.org/#forbidden-domain-code-point
inline constexpr ByteSet kForbiddenDomainCodePoints =
    kForbiddenHostCodePoints.with_range(0x00, 0x1F).with("%\x7F");

// https://url.spec.whatwg.org/#concept-host-parser
// `input` is well-formed UTF-8 and not empty unless `is_opaque`; `is_opaque` is true for
// non-special URLs.
[[nodiscard]] std::expected<Host, std::string> host_parse(std::string_view input, bool is_opaque);

// https://url.spec.whatwg.org/#concept-host-serializer
[[nodiscard]] std::string host_serialize(const Host& host);

}  // namespace larkpost::url
