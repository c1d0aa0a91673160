#include "core/url/idna_label_rules.h"

#include <algorithm>
#include <initializer_list>

#include "core/url/unicode_properties.h"

namespace larkpost::url {

namespace {

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr std::uint8_t kViramaCombiningClass = 9;

bool is_one_of(BidiClass value, std::initializer_list<BidiClass> classes) {
  return std::find(classes.begin(), classes.end(), value) != classes.end();
}

bool is_one_of(JoiningType value, std::initializer_list<JoiningType> types) {
  return std::find(types.begin(), types.end(), value) != types.end();
}

// RegExpMatch((Joining_Type:{L,D})(Joining_Type:T)*\u200C(Joining_Type:T)*(Joining_Type:{R,D}))
// for the ZERO WIDTH NON-JOINER at `position`.
bool joins_between(std::u32string_view label, std::size_t position) {
  std::size_t before = position;
  while (before > 0 && joining_type(label[before - 1]) == JoiningType::kTransparent) {
    --before;
  }
  if (before == 0 || !is_one_of(joining_type(label[before - 1]),
                                {JoiningType::kLeftJoining, JoiningType::kDualJoining})) {
    return false;
  }
  std::size_t after = position + 1;
  while (after < label.size() && joining_type(label[after]) == JoiningType::kTransparent) {
    ++after;
  }
  return after < label.size() && is_one_of(joining_type(label[after]),
                                           {JoiningType::kRightJoining, JoiningType::kDualJoining});
}

}  // namespace

bool satisfies_contextj_rules(std::u32string_view label) {
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] != kZeroWidthNonJoiner && label[i] != kZeroWidthJoiner) {
      continue;
    }
    // Both rules: If Canonical_Combining_Class(Before(cp)) .eq. Virama Then True;
    if (i > 0 && canonical_combining_class(label[i - 1]) == kViramaCombiningClass) {
      continue;
    }
    // The ZERO WIDTH NON-JOINER rule goes on with the joining types around it; the ZERO WIDTH
    // JOINER rule has nothing else.
    if (label[i] == kZeroWidthJoiner || !joins_between(label, i)) {
      return false;
    }
  }
  return true;
}

bool is_rtl_label(std::u32string_view label) {
  return std::any_of(label.begin(), label.end(), [](char32_t code_point) {
    return is_one_of(bidi_class(code_point), {BidiClass::kR, BidiClass::kAL, BidiClass::kAN});
  });
}

bool satisfies_bidi_rule(std::u32string_view label) {
  using enum BidiClass;
  // 1. The first character must be a character with Bidi property L, R, or AL. If it has the R
  //    or AL property, it is an RTL label; if it has the L property, it is an LTR label.
  const BidiClass first = bidi_class(label.front());
  if (!is_one_of(first, {kL, kR, kAL})) {
    return false;
  }
  const bool rtl = first != kL;
  // The last character that is not NSM: conditions 3 and 6 allow NSMs after it.
  std::size_t end = label.size();
  while (end > 0 && bidi_class(label[end - 1]) == kNSM) {
    --end;
  }
  const BidiClass last = bidi_class(label[end - 1]);
  bool has_en = false;
  bool has_an = false;
  for (const char32_t code_point : label) {
    const BidiClass value = bidi_class(code_point);
    has_en = has_en || value == kEN;
    has_an = has_an || value == kAN;
    // 2. In an RTL label, only characters with the Bidi properties R, AL, AN, EN, ES, CS, ET,
    //    ON, BN, or NSM are allowed.
    // 5. In an LTR label, only characters with the Bidi properties L, EN, ES, CS, ET, ON, BN, or
    //    NSM are allowed.
    if (rtl ? !is_one_of(value, {kR, kAL, kAN, kEN, kES, kCS, kET, kON, kBN, kNSM})
            : !is_one_of(value, {kL, kEN, kES, kCS, kET, kON, kBN, kNSM})) {
      return false;
    }
  }
  if (rtl) {
    // 3. In an RTL label, the end of the label must be a character with Bidi property R, AL,
    //    EN, or AN, followed by zero or more characters with Bidi property NSM.
    // 4. In an RTL label, if an EN is present, no AN may be present, and vice versa.
    return is_one_of(last, {kR, kAL, kEN, kAN}) && !(has_en && has_an);
  }
  // 6. In an LTR label, the end of the label must be a character with Bidi property L or EN,
  //    followed by zero or more characters with Bidi property NSM.
  return is_one_of(last, {kL, kEN});
}

}  // namespace larkpost::url
