// Content-Length values: a value that counts is a decimal number, so its plain decimal form
// counts the same.

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "core/update/content_length.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using larkpost::fuzz::require;
  const std::string_view value = larkpost::fuzz::text_of(data, size);
  const auto length = larkpost::update::parse_content_length(value);
  if (!length) {
    return 0;
  }
  require(value.find_first_not_of("+0123456789") == std::string_view::npos,
          "a value that counts holds a sign and digits only");
  require(larkpost::update::parse_content_length(std::to_string(*length)) == length,
          "the decimal form counts the same");
  return 0;
}
