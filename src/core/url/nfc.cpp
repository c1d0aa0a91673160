#include "core/url/nfc.h"

#include <cstdint>
#include <optional>

#include "core/url/unicode_properties.h"

namespace larkpost::url {

namespace {

// The arithmetic of Hangul syllables: the Unicode Standard, section 3.12, Conjoining Jamo Behavior.
constexpr char32_t kSBase = 0xAC00;
constexpr char32_t kLBase = 0x1100;
constexpr char32_t kVBase = 0x1161;
constexpr char32_t kTBase = 0x11A7;
constexpr char32_t kLCount = 19;
constexpr char32_t kVCount = 21;
constexpr char32_t kTCount = 28;
constexpr char32_t kNCount = kVCount * kTCount;
constexpr char32_t kSCount = kLCount * kNCount;

void append_canonical_decomposition(char32_t code_point, std::u32string& output) {
  // The subtraction is unsigned, so a code point below kSBase wraps to a huge value and one
  // comparison checks both ends of the range.
  if (code_point - kSBase < kSCount) {
    const char32_t index = code_point - kSBase;
    output.push_back(kLBase + index / kNCount);
    output.push_back(kVBase + index % kNCount / kTCount);
    if (index % kTCount != 0) {
      output.push_back(kTBase + index % kTCount);
    }
    return;
  }
  // The result is appended without being decomposed again, so the lookup has to return the full
  // decomposition.
  const std::u32string_view decomposition = canonical_decomposition(code_point);
  if (decomposition.empty()) {
    output.push_back(code_point);
  } else {
    output.append(decomposition);
  }
}

// Stably sorts each run of non-starters by canonical combining class.
void apply_canonical_ordering(std::u32string& text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char32_t code_point = text[i];
    const std::uint8_t ccc = canonical_combining_class(code_point);
    if (ccc == 0) {
      continue;
    }
    std::size_t j = i;
    // The strict comparison keeps marks of equal class in their order, and stops at a starter,
    // whose class is 0.
    while (j > 0 && canonical_combining_class(text[j - 1]) > ccc) {
      text[j] = text[j - 1];
      --j;
    }
    text[j] = code_point;
  }
}

std::optional<char32_t> compose(char32_t first, char32_t second) {
  if (first - kLBase < kLCount && second - kVBase < kVCount) {
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  }
  // Only a syllable without a trailing consonant takes one, and kTBase itself is excluded because
  // the extra 1 makes it wrap. U+1112 U+1161 gives U+D558, then U+11AB adds 4 for U+D55C.
  if (first - kSBase < kSCount && (first - kSBase) % kTCount == 0 &&
      second - kTBase - 1 < kTCount - 1) {
    return first + (second - kTBase);
  }
  return primary_composite(first, second);
}

// https://www.unicode.org/reports/tr15/#Canonical_Composition_Algorithm
std::u32string apply_canonical_composition(const std::u32string& decomposed) {
  std::u32string output;
  output.reserve(decomposed.size());
  std::optional<std::size_t> starter;
  // The combining class of the last code point kept after the starter, or kNone: a code point is
  // blocked from the starter when that class is 0 or not below its own.
  constexpr int kNone = -1;
  int last_class = kNone;
  for (const char32_t code_point : decomposed) {
    const std::uint8_t ccc = canonical_combining_class(code_point);
    const bool blocked = last_class != kNone && (last_class == 0 || last_class >= ccc);
    if (starter && !blocked) {
      if (const std::optional<char32_t> composite = compose(output[*starter], code_point)) {
        output[*starter] = *composite;
        continue;
      }
    }
    if (ccc == 0) {
      starter = output.size();
      last_class = kNone;
    } else {
      last_class = ccc;
    }
    output.push_back(code_point);
  }
  return output;
}

}  // namespace

std::u32string to_nfc(std::u32string_view input) {
  std::u32string decomposed;
  decomposed.reserve(input.size());
  for (const char32_t code_point : input) {
    append_canonical_decomposition(code_point, decomposed);
  }
  apply_canonical_ordering(decomposed);
  return apply_canonical_composition(decomposed);
}

}  // namespace larkpost::url
