#include "core/url/idna.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/support/utf8.h"
#include "core/url/code_points.h"
#include "core/url/host.h"
#include "core/url/idna_label_rules.h"
#include "core/url/nfc.h"
#include "core/url/punycode.h"
#include "core/url/unicode_properties.h"

namespace larkpost::url {

namespace {

const std::string kInvalidDomain = "invalid URL: invalid domain name";
constexpr char32_t kFullStop = U'.';
constexpr std::u32string_view kAcePrefix = U"xn--";
constexpr std::string_view kAsciiAcePrefix = "xn--";

bool is_ascii(std::u32string_view label) {
  return std::all_of(label.begin(), label.end(), [](char32_t c) { return c < 0x80; });
}

bool is_ascii(std::string_view domain) {
  return std::all_of(domain.begin(), domain.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ascii_lowercase(std::string_view domain) {
  std::string lowered(domain);
  for (char& c : lowered) {
    c = to_ascii_lower(c);
  }
  return lowered;
}

// https://www.unicode.org/reports/tr46/#Validity_Criteria
// Criteria 1 to 8 for one label, with CheckHyphens=false, CheckJoiners=true and
// Transitional_Processing=false. Criterion 9, CheckBidi, depends on the whole domain name, so
// process_domain applies it once every label is known.
bool meets_validity_criteria(std::u32string_view label) {
  // 1. The label must be in Unicode Normalization Form NFC.
  if (to_nfc(label) != label) {
    return false;
  }
  // 2. and 3. concern CheckHyphens only.
  // 4. If not CheckHyphens, the label must not begin with "xn--".
  if (label.starts_with(kAcePrefix)) {
    return false;
  }
  // 5. The label must not contain a U+002E ( . ) FULL STOP.
  if (label.find(kFullStop) != std::u32string_view::npos) {
    return false;
  }
  // 6. The label must not begin with a combining mark, that is: General_Category=Mark.
  if (!label.empty() && is_mark(label.front())) {
    return false;
  }
  // 7. Each code point in the label must only have certain Status values according to the IDNA
  //    Mapping Table: for Nontransitional Processing, each value must be either valid or
  //    deviation.
  for (const char32_t code_point : label) {
    const IdnaStatus status = idna_mapping(code_point).status;
    if (status != IdnaStatus::kValid && status != IdnaStatus::kDeviation) {
      return false;
    }
  }
  // 8. If CheckJoiners, the label must satisfy the ContextJ rules of IDNA2008.
  return satisfies_contextj_rules(label);
}

// https://www.unicode.org/reports/tr46/#Processing, step 4 for one label: false when it records an
// error. The label becomes its Unicode form.
bool convert_and_validate(std::u32string& label) {
  // If the label starts with "xn--":
  if (label.starts_with(kAcePrefix)) {
    // 1. If the label contains any non-ASCII code point (i.e., a code point greater than
    //    U+007F), record that there was an error, and continue with the next label.
    if (!is_ascii(label)) {
      return false;
    }
    // 2. Attempt to convert the rest of the label to Unicode using Punycode. If that conversion
    //    fails (and IgnoreInvalidPunycode is false), record that there was an error, and
    //    continue with the next label. Otherwise replace the original label in the string by
    //    the results of the conversion.
    const std::string punycode(label.begin() + kAcePrefix.size(), label.end());
    std::optional<std::u32string> decoded = punycode_decode(punycode);
    if (!decoded) {
      return false;
    }
    // 3. If the label is empty, or if the label contains only ASCII code points, record that
    //    there was an error.
    if (decoded->empty() || is_ascii(*decoded)) {
      return false;
    }
    label = std::move(*decoded);
    // 4. Verify that the label meets the validity criteria for Nontransitional Processing.
    return meets_validity_criteria(label);
  }
  // Else: verify that the label meets the validity criteria for the input Processing choice,
  // Nontransitional here.
  return meets_validity_criteria(label);
}

// https://www.unicode.org/reports/tr46/#Processing
// The labels of the domain name in their Unicode form, or nothing when the processing records an
// error: ToASCII fails on any.
std::optional<std::vector<std::u32string>> process_domain(std::u32string_view domain_name) {
  // 1. Map. For each code point in the domain_name string, look up the status value in the IDNA
  //    Mapping Table, and take the following actions:
  std::u32string mapped;
  mapped.reserve(domain_name.size());
  for (const char32_t code_point : domain_name) {
    const IdnaMapping row = idna_mapping(code_point);
    switch (row.status) {
      // disallowed: Leave the code point unchanged in the string; step 4 refuses it.
      case IdnaStatus::kDisallowed:
      // valid: Leave the code point unchanged in the string.
      case IdnaStatus::kValid:
      // deviation: with Transitional_Processing false, leave the code point unchanged.
      case IdnaStatus::kDeviation:
        mapped.push_back(code_point);
        break;
      // ignored: Remove the code point from the string.
      case IdnaStatus::kIgnored:
        break;
      // mapped: Replace the code point in the string by the value for the mapping.
      case IdnaStatus::kMapped:
        mapped.append(row.mapping);
        break;
    }
  }
  // 2. Normalize. Normalize the domain_name string to Unicode Normalization Form C.
  const std::u32string normalized = to_nfc(mapped);
  // 3. Break. Break the string into labels at U+002E ( . ) FULL STOP.
  std::vector<std::u32string> labels;
  for (std::size_t start = 0;;) {
    const std::size_t stop = normalized.find(kFullStop, start);
    labels.emplace_back(normalized.substr(start, stop - start));
    if (stop == std::u32string::npos) {
      break;
    }
    start = stop + 1;
  }
  // 4. Convert/Validate. For each label in the domain_name string: ...
  for (std::u32string& label : labels) {
    if (!convert_and_validate(label)) {
      return std::nullopt;
    }
  }
  // Validity criterion 9: if CheckBidi, and if the domain name is a Bidi domain name, then each
  // label must satisfy all six of the numbered conditions of the Bidi Rule. An empty label has no
  // direction to check.
  if (std::any_of(labels.begin(), labels.end(), is_rtl_label) &&
      !std::all_of(labels.begin(), labels.end(), [](const std::u32string& label) {
        return label.empty() || satisfies_bidi_rule(label);
      })) {
    return std::nullopt;
  }
  return labels;
}

// https://url.spec.whatwg.org/#domain-parser-toascii with beStrict false: UTS #46 ToASCII,
// https://www.unicode.org/reports/tr46/#ToASCII, with CheckHyphens=false, CheckBidi=true,
// CheckJoiners=true, UseSTD3ASCIIRules=false, Transitional_Processing=false,
// VerifyDnsLength=false and IgnoreInvalidPunycode=false.
std::expected<std::string, std::string> domain_parser_to_ascii(std::string_view domain) {
  // 1. To the input domain_name, apply the Processing Steps with the flags given.
  // 2. Break the result into labels at U+002E FULL STOP.
  const std::optional<std::vector<std::u32string>> labels =
      process_domain(support::to_code_points(domain));
  if (!labels) {
    return std::unexpected(kInvalidDomain);
  }
  // 3. Convert each label with non-ASCII characters into Punycode, and prefix by "xn--".
  // 4. VerifyDnsLength is false: neither the labels' nor the domain name's length is checked.
  std::string result;
  for (std::size_t i = 0; i < labels->size(); ++i) {
    if (i > 0) {
      result.push_back('.');
    }
    const std::u32string& label = (*labels)[i];
    if (is_ascii(label)) {
      for (const char32_t code_point : label) {
        result.push_back(static_cast<char>(code_point));
      }
      continue;
    }
    const std::optional<std::string> punycode = punycode_encode(label);
    if (!punycode) {
      return std::unexpected(kInvalidDomain);
    }
    result.append(kAsciiAcePrefix).append(*punycode);
  }
  return result;
}

}  // namespace

std::expected<std::string, std::string> domain_parse(std::string_view domain) {
  // 1. Let strictResult be the result of running domain parser ToASCII with domain and true.
  // 2. If strictResult is a failure value, domain-to-ASCII validation error.
  // 3. If beStrict is true: if strictResult is a failure value, then return failure; return
  //    strictResult.
  //    With beStrict false, strictResult serves only the validation error, and validation errors
  //    are not reported, so the strict ToASCII is not run.
  // 4. Let result be null.
  // 5. If domain is an ASCII string, then set result to domain, lowercased.
  //    Whatever ToASCII would say of its "xn--" labels: links on the web name hosts such as
  //    xn--8i7caa.example, whose label decodes to code points that UTS #46 maps.
  // 6. Otherwise: set result to the result of running domain parser ToASCII with domain and
  //    false; if result is a failure value, then return failure.
  std::expected<std::string, std::string> result =
      is_ascii(domain) ? ascii_lowercase(domain) : domain_parser_to_ascii(domain);
  if (!result) {
    return result;
  }
  // 7. If result is the empty string, then return failure.
  if (result->empty()) {
    return std::unexpected(kInvalidDomain);
  }
  // 8. If result contains a forbidden domain code point, then return failure.
  if (find_first_in(*result, kForbiddenDomainCodePoints, 0) != result->size()) {
    return std::unexpected("invalid URL: forbidden code point in host");
  }
  // 9. Return result.
  return result;
}

std::string domain_to_unicode(std::string_view domain) {
  // 1. Let result be the result of running Unicode ToUnicode with domain_name set to domain,
  //    CheckHyphens=false, CheckBidi=true, CheckJoiners=true, UseSTD3ASCIIRules=false,
  //    Transitional_Processing=false and IgnoreInvalidPunycode=false.
  //    (https://www.unicode.org/reports/tr46/#ToUnicode: the Processing Steps, whose result is
  //    the labels in their Unicode form, joined by U+002E FULL STOP.)
  const std::optional<std::vector<std::u32string>> labels =
      process_domain(support::to_code_points(domain));
  // 2. If an error was recorded, then return domain.
  //    So a host the domain parser kept as it was, such as xn--8i7caa.example, shows as it was.
  if (!labels) {
    return std::string(domain);
  }
  // 3. Return result.
  std::u32string result;
  for (std::size_t i = 0; i < labels->size(); ++i) {
    if (i > 0) {
      result.push_back(kFullStop);
    }
    result.append((*labels)[i]);
  }
  return support::to_utf8(result);
}

}  // namespace larkpost::url
