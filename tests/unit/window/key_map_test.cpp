#include "core/window/key_map.h"

#include <set>
#include <utility>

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
    EXPECT_EQ(action_for_key(c.keyval, c.modifiers), c.action) << c.what;
  }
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
