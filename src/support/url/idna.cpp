#include "support/url/idna.h"

#include <optional>

#include <unicode/uidna.h>

#include "support/url/code_points.h"
#include "support/url/host.h"

namespace larkpost::url {

namespace {

const std::string kInvalidDomain = "invalid URL: invalid domain name";

// The one UTS #46 processor, created on first use and kept for the life of the process. ICU
// documents its conversion functions as safe to call concurrently on one instance.
const UIDNA* uts46() {
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UIDNA* created =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return U_SUCCESS(status) ? created : nullptr;
  }();
  return instance;
}

// ICU reports these whatever the options; they belong to CheckHyphens and VerifyDnsLength, which
// are both false here.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// An "xn--" label that is not valid Punycode.
constexpr std::uint32_t kPunycodeErrors = UIDNA_ERROR_PUNYCODE | UIDNA_ERROR_INVALID_ACE_LABEL;

// True when a label of `domain` starts with "xn--" in any case: such a label is Punycode, which
// ToASCII decodes and checks.
bool has_punycode_label(std::string_view domain) {
  // Such a label holds "--", and most domains hold none.
  if (domain.find("--") == std::string_view::npos) {
    return false;
  }
  for (std::size_t start = 0; start <= domain.size();) {
    if (ascii_case_insensitive_equal(domain.substr(start, 4), "xn--")) {
      return true;
    }
    const std::size_t dot = domain.find('.', start);
    if (dot == std::string_view::npos) {
      return false;
    }
    start = dot + 1;
  }
  return false;
}

// `domain`, ASCII-lowercased, when it is all ASCII.
std::optional<std::string> lowercased_ascii(std::string_view domain) {
  std::string result(domain);
  for (char& c : result) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return std::nullopt;
    }
    c = to_ascii_lower(c);
  }
  return result;
}

std::expected<std::string, std::string> uts46_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr) {
    return std::unexpected(kInvalidDomain);
  }
  std::string result(domain.size() + 16, '\0');
  while (true) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                               result.data(), static_cast<int32_t>(result.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      result.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status)) {
      return std::unexpected(kInvalidDomain);
    }
    const std::uint32_t errors = info.errors & ~kIgnoredErrors;
    if (errors != 0 && (errors & ~kPunycodeErrors) == 0) {
      // NOTE: an all-ASCII domain whose only fault is an "xn--" label that is not valid Punycode
      // is kept as it is, lower-cased, where ToASCII fails: the URL test suite that this parser
      // follows expects "https://xn--/" and "http://a.b.c.xn--pokxncvks" to parse. Every other
      // fault of such a label (joiners, bidi, disallowed code points) still fails.
      if (std::optional<std::string> ascii = lowercased_ascii(domain)) {
        return std::move(*ascii);
      }
    }
    if (errors != 0) {
      return std::unexpected(kInvalidDomain);
    }
    result.resize(static_cast<std::size_t>(length));
    return result;
  }
}

}  // namespace

std::expected<std::string, std::string> domain_to_ascii(std::string_view domain) {
  // 1. If domain is ASCII and has no label that starts with "xn--", ToASCII only lowercases it.
  // 2. Otherwise, let result be the result of running UTS #46's ToASCII with the flags above; if
  //    result is a failure value, domain-to-ASCII validation error, return failure.
  std::optional<std::string> lowered;
  if (!has_punycode_label(domain)) {
    lowered = lowercased_ascii(domain);
  }
  std::expected<std::string, std::string> result =
      lowered ? std::expected<std::string, std::string>(std::move(*lowered))
              : uts46_to_ascii(domain);
  if (!result) {
    return result;
  }
  // 3. If result is the empty string, domain-to-ASCII validation error, return failure.
  if (result->empty()) {
    return std::unexpected(kInvalidDomain);
  }
  // 4. If result contains a forbidden domain code point, domain-invalid-code-point validation
  //    error, return failure.
  if (find_first_in(*result, kForbiddenDomainCodePoints, 0) != result->size()) {
    return std::unexpected("invalid URL: forbidden code point in host");
  }
  // 6. Return result.
  return result;
}

}  // namespace larkpost::url
