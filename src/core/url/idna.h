#pragma once

#include <expected>
#include <string>
#include <string_view>

// Domains of URLs, https://url.spec.whatwg.org/#idna. UTS #46 runs on Unicode data of our own,
// of the version in unicode_tables.cpp, whatever ICU the system has. Safe to call from any thread.

namespace larkpost::url {

// https://url.spec.whatwg.org/#concept-domain-to-ascii, the domain parser, with beStrict false as
// the host parser gives it. An ASCII domain is lower-cased, its "xn--" labels unchecked; any other
// goes through UTS #46 ToASCII with CheckHyphens=false, CheckBidi=true, CheckJoiners=true,
// UseSTD3ASCIIRules=false, Transitional_Processing=false, VerifyDnsLength=false and
// IgnoreInvalidPunycode=false. Either then fails when empty or holding a forbidden domain code
// point. `domain` is UTF-8.
[[nodiscard]] std::expected<std::string, std::string> domain_parse(std::string_view domain);

// https://url.spec.whatwg.org/#concept-domain-to-unicode: the labels of `domain` in their Unicode
// form (UTF-8), or `domain` itself when UTS #46 ToUnicode records an error, as it does for an
// "xn--" label that the domain parser kept unchecked.
[[nodiscard]] std::string domain_to_unicode(std::string_view domain);

}  // namespace larkpost::url
