#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace larkpost::url {

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false: UTS #46 ToASCII
// (through ICU) with CheckHyphens=false, CheckBidi=true, CheckJoiners=true,
// UseSTD3ASCIIRules=false, Transitional_Processing=false and VerifyDnsLength=false, then the
// checks for an empty result and forbidden domain code points. The host parser keeps an all-ASCII
// domain as it is, lower-cased, and calls this only for a domain that is not.
// `domain` is UTF-8. Safe to call from any thread.
[[nodiscard]] std::expected<std::string, std::string> domain_to_ascii(std::string_view domain);

}  // namespace larkpost::url
