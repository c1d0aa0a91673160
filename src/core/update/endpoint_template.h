#pragma once

#include <string>
#include <string_view>

namespace larkpost::update {

// The values an endpoint URL may ask for.
struct EndpointVariables {
  std::string_view current_version;  // as text, not yet encoded
  std::string_view target;
  std::string_view arch;
  std::string_view bundle_type;
};

// Percent-encodes the bytes 0x00-0x1F, 0x7F, "+" and every byte above 0x7F as "%XX" with
// upper-case hexadecimal digits; every other byte stays as it is.
[[nodiscard]] std::string percent_encode_version(std::string_view text);

// Replaces the variables of an endpoint's URL text. "{{current_version}}" becomes the encoded
// current version, "{{target}}", "{{arch}}" and "{{bundle_type}}" their values. Each variable is
// replaced first in its percent-encoded form ("%7B%7Barch%7D%7D", as braces appear in a parsed
// URL's path), then as written (as they stay in a query), one pattern after the other.
[[nodiscard]] std::string fill_endpoint_template(std::string_view endpoint,
                                                 const EndpointVariables& variables);

}  // namespace larkpost::update
