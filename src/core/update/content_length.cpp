#include "core/update/content_length.h"

#include <algorithm>
#include <charconv>

namespace larkpost::update {

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  const bool readable = std::ranges::all_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte < 0x7F);
  });
  if (!readable) {
    return std::nullopt;
  }
  if (value.starts_with('+')) {
    value.remove_prefix(1);
  }
  // from_chars takes no sign, so a "-" or a second "+" fails here as it should.
  std::uint64_t total = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), total);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    return std::nullopt;
  }
  return total;
}

}  // namespace larkpost::update
