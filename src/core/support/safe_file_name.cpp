#include "core/support/safe_file_name.h"

#include <cstddef>

namespace larkpost::support {

namespace {

// Well below the 255 bytes file systems allow, so that the hidden name a download is written
// under while it runs fits beside it.
constexpr std::size_t kMaxBytes = 200;
// Longer tails after the last dot are part of the name rather than a type extension.
constexpr std::size_t kMaxExtensionBytes = 16;

std::string without_control_characters(std::string_view text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      continue;
    }
    // U+0080 to U+009F are encoded as C2 80 to C2 9F.
    if (byte == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f) {
        ++i;
        continue;
      }
    }
    kept.push_back(text[i]);
  }
  return kept;
}

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view cut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    return text;
  }
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xc0) == 0x80) {
    --limit;
  }
  return text.substr(0, limit);
}

std::string shortened(const std::string& name) {
  if (name.size() <= kMaxBytes) {
    return name;
  }
  std::string_view extension;
  if (const auto dot = name.rfind('.');
      dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes) {
    extension = std::string_view(name).substr(dot);
  }
  const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
  return std::string(cut(stem, kMaxBytes - extension.size())) + std::string(extension);
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  std::string name = without_control_characters(suggested);
  const auto start = name.find_first_not_of("./\\ ");
  name.erase(0, start == std::string::npos ? name.size() : start);
  for (char& c : name) {
    if (is_separator(c)) {
      c = '_';
    }
  }
  name = shortened(name);
  return name.empty() ? "download" : name;
}

}  // namespace larkpost::support
