#include "core/assets/origin_placeholder.h"

#include <string>

namespace larkpost::assets {

namespace {

std::string unicode_escape(unsigned code) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out = "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    out.push_back(kHex[(code >> shift) & 0xF]);
  }
  return out;
}

std::string escape_for_page(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == '<' || c == '"') {
      // "<" as an escape means no "</script>" or "<!--" can appear in the page's script; '"' as
      // one (not \") ends neither a script's string nor an attribute's value.
      out += unicode_escape(c);
    } else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") {
      out += unicode_escape(text[i + 2] == '\xA8' ? 0x2028 : 0x2029);
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string substitute_origin(std::string_view page, std::string_view origin) {
  const std::string replacement = escape_for_page(origin);
  std::string out;
  out.reserve(page.size());
  for (std::size_t at = page.find(kOriginPlaceholder); at != std::string_view::npos;
       at = page.find(kOriginPlaceholder)) {
    out += page.substr(0, at);
    out += replacement;
    page.remove_prefix(at + kOriginPlaceholder.size());
  }
  out += page;
  return out;
}

}  // namespace larkpost::assets
