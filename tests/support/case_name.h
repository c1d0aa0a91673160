#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace larkpost::testing {

// A parameterised case's name made from the text it is about: its position (which keeps names
// of cases whose texts differ only in punctuation apart), then each run of letters and digits of
// `text` joined by "_" ("empty", "punctuation" for a text with none). GoogleTest names may hold
// nothing else.
inline std::string case_name(std::size_t index, std::string_view text) {
  std::string name = std::to_string(index);
  const std::size_t bare = name.size();
  bool separated = false;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      if (!separated) {
        name += '_';
        separated = true;
      }
      name += c;
    } else {
      separated = false;
    }
  }
  if (name.size() == bare) {
    name += text.empty() ? "_empty" : "_punctuation";
  }
  return name;
}

}  // namespace larkpost::testing
