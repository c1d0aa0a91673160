#include "core/url/host.h"

#include "core/support/utf8.h"
#include "core/url/code_points.h"
#include "core/url/idna.h"
#include "core/url/percent_encoding.h"

namespace larkpost::url {

namespace {

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::expected<Host, std::string> opaque_host_parse(std::string_view input) {
  // 1. If input contains a forbidden host code point, host-invalid-code-point validation error,
  //    return failure.
  if (find_first_in(input, kForbiddenHostCodePoints, 0) != input.size()) {
    return std::unexpected("invalid URL: forbidden code point in host");
  }
  // 4. Return the result of running UTF-8 percent-encode on input using the C0 control
  //    percent-encode set.
  std::string output;
  output.reserve(input.size());
  percent_encode_append(input, kC0ControlPercentEncodeSet, output);
  return output;
}

}  // namespace

std::expected<Host, std::string> host_parse(std::string_view input, bool is_opaque) {
  // 1. If input starts with U+005B ([), then: if input does not end with U+005D (]),
  //    IPv6-unclosed validation error, return failure. Return the result of IPv6 parsing input
  //    with its leading U+005B ([) and trailing U+005D (]) removed.
  if (input.starts_with('[')) {
    if (input.size() < 2 || !input.ends_with(']')) {
      return std::unexpected("invalid URL: invalid IPv6 address");
    }
    return ipv6_parse(input.substr(1, input.size() - 2));
  }
  // 2. If isOpaque is true, then return the result of opaque-host parsing input.
  if (is_opaque) {
    return opaque_host_parse(input);
  }
  // 3. Assert: input is not the empty string.
  // 4. If input contains a percent-encoded byte, domain-percent-encoded validation error.
  // 5. Let domain be the result of running UTF-8 decode without BOM on the percent-decoding of
  //    input.
  //    (The input is well-formed already, so only what percent-decoding gives is checked.)
  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = percent_decode(input);
    if (!support::is_well_formed_utf8(decoded)) {
      decoded = support::to_well_formed_utf8(decoded);
    }
    domain = decoded;
  }
  // 6. Let asciiDomain be the result of running domain parser with domain and false.
  // 7. If asciiDomain is failure, then return failure.
  std::expected<std::string, std::string> ascii_domain = domain_parse(domain);
  if (!ascii_domain) {
    return std::unexpected(std::move(ascii_domain.error()));
  }
  // 8. If asciiDomain ends in a number, then return the result of IPv4 parsing asciiDomain.
  if (ends_in_a_number(*ascii_domain)) {
    return ipv4_parse(*ascii_domain);
  }
  // 9. Return asciiDomain.
  return std::move(*ascii_domain);
}

std::string host_serialize(const Host& host) {
  // 1. If host is an IPv4 address, return the result of running the IPv4 serializer on host.
  if (const auto* ipv4 = std::get_if<Ipv4Address>(&host)) {
    return ipv4_serialize(*ipv4);
  }
  // 2. Otherwise, if host is an IPv6 address, return U+005B ([), followed by the result of
  //    running the IPv6 serializer on host, followed by U+005D (]).
  if (const auto* ipv6 = std::get_if<Ipv6Address>(&host)) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "[" + std::string at -O3.
    std::string output = "[";
    output += ipv6_serialize(*ipv6);
    output.push_back(']');
    return output;
  }
  // 3. Otherwise, host is a domain, opaque host, or empty host, return host.
  return std::get<std::string>(host);
}

}  // namespace larkpost::url
