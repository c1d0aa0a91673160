/*
 * Builds request header lists in which names differing only in ASCII case count as the same
 * header.
 */
#include "core/update/request_headers.h"

#include <algorithm>

namespace larkpost::update {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // Adding 32 maps A-Z onto a-z; other characters compare unchanged, independent of locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

HeaderList with_default_header(HeaderList headers, std::string_view name, std::string_view value) {
  const bool present = std::ranges::any_of(
      headers, [&](const auto& header) { return same_name(header.first, name); });
  if (!present) {
    headers.emplace_back(name, value);
  }
  return headers;
}

std::expected<HeaderList, std::string> headers_from_pairs(
    const std::vector<std::pair<std::string, std::string>>& pairs, Repeats repeats) {
  HeaderList headers;
  for (const auto& [name, value] : pairs) {
    if (auto valid = validate_header(name, value); !valid) {
      // One invalid pair discards the whole list.
      return std::unexpected(valid.error());
    }
    if (repeats == Repeats::replace) {
      // Erasing before appending moves a replaced header to the end: A:1, B:2, a:3 becomes B:2,
      // a:3.
      std::erase_if(headers, [&](const auto& header) { return same_name(header.first, name); });
    }
    headers.emplace_back(name, value);
  }
  return headers;
}

}  // namespace larkpost::update
