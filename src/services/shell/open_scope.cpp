#include "services/shell/open_scope.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace larkpost::services::shell {

namespace {

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// UCP gives \w its Unicode meaning. With the CR/LF/CRLF newline convention "." stops at both "\r"
// and "\n", so a line break cannot count as the character the pattern requires after the word.
const pcre2_code* open_scope_code() {
  static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kOpenScopePattern.data()),
                                         kOpenScopePattern.size(), PCRE2_UTF | PCRE2_UCP,
                                         &error_code, &error_offset, context);
    pcre2_compile_context_free(context);
    return std::unique_ptr<pcre2_code, CodeDeleter>(compiled);
  }();
  return code.get();
}

}  // namespace

std::expected<void, std::string> check_open_scope(std::string_view target) {
  const pcre2_code* code = open_scope_code();
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(
      pcre2_match_data_create_from_pattern(code, nullptr));
  int result = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(target.data()), target.size(), 0, 0,
                           match.get(), nullptr);
  if (result < 0) {
    return std::unexpected(
        "Scoped command argument at position 0 was found, but failed regex validation " +
        std::string(kOpenScopePattern));
  }
  return {};
}

}  // namespace larkpost::services::shell
