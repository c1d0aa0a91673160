#include "core/window/key_map.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace larkpost::window {
namespace {

using modifier::kAlt;
using modifier::kControl;
using modifier::kShift;
using modifier::kSuper;

struct KeyCase {
  const char* what;
  unsigned keyval;
  unsigned modifiers;
  std::optional<WindowAction> action;
};

TEST(KeyMap, MatchesKeyValueAndExactModifiers) {
  const KeyCase cases[] = {
      {"Ctrl+R", 'r', kControl, WindowAction::kReload},
      {"Ctrl+R under Caps Lock", 'R', kControl, WindowAction::kReload},
      {"F5", keysym::kF5, 0, WindowAction::kReload},
      {"Ctrl+Shift+R arrives in upper case", 'R', kControl | kShift,
       WindowAction::kReloadBypassingCache},
      {"Alt+Left", keysym::kLeft, kAlt, WindowAction::kBack},
      {"Alt+Right", keysym::kRight, kAlt, WindowAction::kForward},
      {"Ctrl+F", 'f', kControl, WindowAction::kFind},
      {"Ctrl+G", 'g', kControl, WindowAction::kFindNext},
      {"F3", keysym::kF3, 0, WindowAction::kFindNext},
      {"Ctrl+Shift+G", 'G', kControl | kShift, WindowAction::kFindPrevious},
      {"Shift+F3", keysym::kF3, kShift, WindowAction::kFindPrevious},
      {"Escape", keysym::kEscape, 0, WindowAction::kCloseFind},
      {"Ctrl+P", 'p', kControl, WindowAction::kPrint},
      {"Ctrl+Q", 'q', kControl, WindowAction::kQuit},
      {"Ctrl+W", 'w', kControl, WindowAction::kCloseWindow},
      // Everything else belongs to the page.
      {"plain r", 'r', 0, std::nullopt},
      {"Shift+R", 'R', kShift, std::nullopt},
      {"Ctrl+Alt+R (AltGr on some layouts)", 'r', kControl | kAlt, std::nullopt},
      {"Super+R", 'r', kControl | kSuper, std::nullopt},
      {"plain Left", keysym::kLeft, 0, std::nullopt},
      {"Ctrl+Left", keysym::kLeft, kControl, std::nullopt},
      {"Shift+Escape", keysym::kEscape, kShift, std::nullopt},
      {"Ctrl+plus", '+', kControl | kShift, std::nullopt},
      {"Ctrl+equal", '=', kControl, std::nullopt},
      {"Ctrl+minus", '-', kControl, std::nullopt},
      {"Ctrl+0", '0', kControl, std::nullopt},
      {"Ctrl+A", 'a', kControl, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(action_for_key({.keyval = c.keyval, .modifiers = c.modifiers}), c.action) << c.what;
  }
}

// Key values of other scripts (X keysyms).
constexpr unsigned kCyrillicKa = 0x6cb;  // the key marked R under "ru"
constexpr unsigned kCyrillicKA = 0x6eb;
constexpr unsigned kCyrillicA = 0x6c1;  // F
constexpr unsigned kCyrillicSha =
    0x6db;  // under "ru" the key marked I, which "us" binds nothing to
constexpr unsigned kGreekRho = 0x7f1;

struct LayoutCase {
  const char* what;
  KeyPress press;
  std::vector<unsigned> groups;
  std::optional<WindowAction> action;
};

TEST(KeyMap, ControlAndAltCombinationsFollowTheKeyIntoTheLatinLayout) {
  const std::vector<LayoutCase> cases = {
      {"us,ru in Russian: Ctrl+R by the first group",
       {.keyval = kCyrillicKa, .modifiers = kControl},
       {'r', kCyrillicKa},
       WindowAction::kReload},
      {"ru,us in Russian: Ctrl+R by the second group",
       {.keyval = kCyrillicKa, .modifiers = kControl},
       {kCyrillicKa, 'r'},
       WindowAction::kReload},
      {"Ctrl+Shift+R arrives in upper case",
       {.keyval = kCyrillicKA, .modifiers = kControl | kShift},
       {'r', kCyrillicKa},
       WindowAction::kReloadBypassingCache},
      {"Ctrl+F",
       {.keyval = kCyrillicA, .modifiers = kControl},
       {'f', kCyrillicA},
       WindowAction::kFind},
      {"Greek, Ctrl+R",
       {.keyval = kGreekRho, .modifiers = kControl},
       {'r', kGreekRho},
       WindowAction::kReload},
      {"ru alone: Ctrl+R by the key's place on a US keyboard",
       {.keyval = kCyrillicKa, .modifiers = kControl, .untypeable_us_letter = 'r'},
       {kCyrillicKa},
       WindowAction::kReload},
      {"ru alone: Ctrl+Q",
       {.keyval = 0x6ca, .modifiers = kControl, .untypeable_us_letter = 'q'},
       {0x6ca},
       WindowAction::kQuit},
      {"a Latin group's letter goes before the US place",
       {.keyval = kCyrillicKa, .modifiers = kControl, .untypeable_us_letter = 'q'},
       {kCyrillicKa, 'r'},
       WindowAction::kReload},
      // Without Ctrl or Alt the key is the page's, whatever it gives in other groups.
      {"plain Cyrillic ka", {.keyval = kCyrillicKa}, {'r', kCyrillicKa}, std::nullopt},
      {"Shift+Cyrillic KA",
       {.keyval = kCyrillicKA, .modifiers = kShift},
       {'r', kCyrillicKa},
       std::nullopt},
      {"a key whose Latin letter binds nothing",
       {.keyval = kCyrillicSha, .modifiers = kControl},
       {'i', kCyrillicSha},
       std::nullopt},
      {"modifiers still match exactly",
       {.keyval = kCyrillicKa, .modifiers = kControl | kAlt},
       {'r', kCyrillicKa},
       std::nullopt},
      // A Latin layout's own letters win: under Dvorak the key marked R on a US keyboard gives
      // "p", and the key at US "q" gives an apostrophe, never Ctrl+Q.
      {"Dvorak Ctrl+P on the US R key",
       {.keyval = 'p', .modifiers = kControl},
       {'p'},
       WindowAction::kPrint},
      {"Dvorak Ctrl+apostrophe", {.keyval = '\'', .modifiers = kControl}, {'\''}, std::nullopt},
      {"us,ru in English: the first group's letter",
       {.keyval = 'w', .modifiers = kControl},
       {'w', 0x6c3},
       WindowAction::kCloseWindow},
      // Keys other than letters are matched as they are.
      {"Alt+Left",
       {.keyval = keysym::kLeft, .modifiers = kAlt},
       {keysym::kLeft},
       WindowAction::kBack},
      {"F5", {.keyval = keysym::kF5}, {keysym::kF5}, WindowAction::kReload},
  };
  for (const auto& c : cases) {
    KeyPress press = c.press;
    press.group_keyvals = c.groups;
    EXPECT_EQ(action_for_key(press), c.action) << c.what;
  }
}

TEST(KeyMap, UsLetterAtEachKeyOfTheLetterRows) {
  std::string letters;
  for (unsigned keycode = 0; keycode < 256; ++keycode) {
    if (const unsigned letter = us_letter_at(keycode); letter != 0) {
      letters += static_cast<char>(letter);
    }
  }
  EXPECT_EQ(letters, "qwertyuiopasdfghjklzxcvbnm");
  EXPECT_EQ(us_letter_at(27), 'r');
  EXPECT_EQ(us_letter_at(24), 'q');
  EXPECT_EQ(us_letter_at(41), 'f');
  EXPECT_EQ(us_letter_at(34), 0u);  // the key right of P
}

TEST(KeyMap, BindsEachAcceleratorOnce) {
  std::set<std::pair<unsigned, unsigned>> seen;
  for (const auto& binding : window_key_map()) {
    EXPECT_TRUE(seen.emplace(binding.keyval, binding.modifiers).second)
        << "key " << binding.keyval << " with modifiers " << binding.modifiers;
    EXPECT_FALSE(binding.keyval >= 'A' && binding.keyval <= 'Z')
        << "letters are matched in lower case, so upper case never matches";
  }
}

TEST(KeyMap, MouseBackAndForwardButtons) {
  EXPECT_EQ(action_for_button(8), WindowAction::kBack);
  EXPECT_EQ(action_for_button(9), WindowAction::kForward);
  for (unsigned button : {1u, 2u, 3u, 4u, 5u, 10u}) {
    EXPECT_EQ(action_for_button(button), std::nullopt) << button;
  }
}

}  // namespace
}  // namespace larkpost::window
