#pragma once

#include <optional>
#include <string>
#include <string_view>

// Punycode, https://www.rfc-editor.org/rfc/rfc3492, without case annotations: the ASCII form of
// one label of an internationalized domain name, without its "xn--".

namespace larkpost::url {

// Fails only when the label is too long for the encoder's integers.
[[nodiscard]] std::optional<std::string> punycode_encode(std::u32string_view input);
// Fails on anything RFC 3492's decoder fails on, and on a result beyond U+10FFFF.
[[nodiscard]] std::optional<std::u32string> punycode_decode(std::string_view input);

}  // namespace larkpost::url
