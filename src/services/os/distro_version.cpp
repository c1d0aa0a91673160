/*
 * Converts version text to one of the DistroVersion forms and back to display text. Parsing is all
 * or nothing: one bad piece makes the whole text an OtherVersion, which keeps the original
 * wording.
 */
#include "services/os/distro_version.h"

#include <charconv>
#include <optional>
#include <vector>

#include "services/os/release_text.h"

namespace larkpost::services::os {

namespace {

// Accepts "7" and "+7". Empty text, a lone "+", "-1", "7a" and values beyond 64 bits all give
// nullopt.
std::optional<std::uint64_t> parse_piece(std::string_view piece) {
  if (piece.starts_with('+')) {
    piece.remove_prefix(1);
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // from_chars stops at the first non-digit without an error, so the end position must be compared
  // too.
  if (piece.empty() || error != std::errc{} || end != piece.data() + piece.size()) {
    return std::nullopt;
  }
  return value;
}

// Splits at "."; a "." that ends the text closes the last piece instead of opening an empty one.
std::vector<std::string_view> split_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
  return pieces;
}

}  // namespace

DistroVersion parse_version_text(std::string_view text) {
  if (text.empty()) {
    return UnknownVersion{};
  }
  std::vector<std::string_view> pieces = split_pieces(trim_whitespace(text));
  if (pieces.empty() || pieces.size() > 3) {
    return OtherVersion{std::string(text)};
  }
  std::uint64_t numbers[3] = {0, 0, 0};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::optional<std::uint64_t> number = parse_piece(pieces[i]);
    if (!number) {
      return OtherVersion{std::string(text)};
    }
    numbers[i] = *number;
  }
  // "22.04" gives 22, 4 and 0, so it is rendered as "22.4.0"; leading zeros are lost.
  return NumericVersion{numbers[0], numbers[1], numbers[2]};
}

std::string render_version(const DistroVersion& version) {
  if (const auto* numeric = std::get_if<NumericVersion>(&version)) {
    return std::to_string(numeric->major) + "." + std::to_string(numeric->minor) + "." +
           std::to_string(numeric->patch);
  }
  if (const auto* other = std::get_if<OtherVersion>(&version)) {
    return other->text;
  }
  if (std::holds_alternative<RollingVersion>(version)) {
    return "Rolling Release";
  }
  return "Unknown";
}

}  // namespace larkpost::services::os
