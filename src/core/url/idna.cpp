#include "core/url/idna.h"

#include <unicode/uidna.h>

#include "core/url/code_points.h"
#include "core/url/host.h"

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
    if ((info.errors & ~kIgnoredErrors) != 0) {
      return std::unexpected(kInvalidDomain);
    }
    result.resize(static_cast<std::size_t>(length));
    return result;
  }
}

}  // namespace

std::expected<std::string, std::string> domain_to_ascii(std::string_view domain) {
  // 1. Let result be the result of running UTS #46's ToASCII with the flags above.
  // 2. If result is a failure value, domain-to-ASCII validation error, return failure.
  std::expected<std::string, std::string> result = uts46_to_ascii(domain);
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
