#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace larkpost::url {

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false: UTS #46 ToASCII with
// CheckHyphens=false, CheckBidi=true, CheckJoiners=true, UseSTD3ASCIIRules=false,
// Transitional_Processing=false, VerifyDnsLength=false and IgnoreInvalidPunycode=false, then the
// checks for an empty result and forbidden domain code points. The Unicode data is our own, of
// the version in unicode_tables.cpp, whatever ICU the system has. An ASCII domain none of whose
// labels starts with "xn--" in any case is only lower-cased, which is what ToASCII would give it.
// `domain` is UTF-8. Safe to call from any thread.
[[nodiscard]] std::expected<std::string, std::string> domain_to_ascii(std::string_view domain);

}  // namespace larkpost::url
