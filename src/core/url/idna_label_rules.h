#pragma once

#include <string_view>

// The rules of IDNA2008 that UTS #46 applies to each label of a domain name when CheckJoiners and
// CheckBidi are set. A label here is the Unicode form, after mapping and Punycode decoding.

namespace larkpost::url {

// https://www.rfc-editor.org/rfc/rfc5892#appendix-A.1 and #appendix-A.2: where U+200C ZERO WIDTH
// NON-JOINER and U+200D ZERO WIDTH JOINER may stand.
[[nodiscard]] bool satisfies_contextj_rules(std::u32string_view label);

// Whether the label has a code point of Bidi_Class R, AL or AN. A domain name with such a label is
// a Bidi domain name, and then every label of it must satisfy the Bidi Rule.
[[nodiscard]] bool is_rtl_label(std::u32string_view label);

// https://www.rfc-editor.org/rfc/rfc5893#section-2, for a label that is not empty.
[[nodiscard]] bool satisfies_bidi_rule(std::u32string_view label);

}  // namespace larkpost::url
