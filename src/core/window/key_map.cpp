#include "core/window/key_map.h"

#include <array>
#include <string_view>

namespace larkpost::window {

namespace {

using modifier::kAlt;
using modifier::kControl;
using modifier::kShift;

// Letters have to be entered in lower case, because action_for_key folds the pressed key before
// comparing and an entry with 'R' would never match. The first match wins, so a second entry with
// the same key and modifiers would have no effect.
constexpr std::array kKeyMap = {
    KeyBinding{'r', kControl, WindowAction::kReload},
    KeyBinding{keysym::kF5, 0, WindowAction::kReload},
    KeyBinding{'r', kControl | kShift, WindowAction::kReloadBypassingCache},
    KeyBinding{keysym::kLeft, kAlt, WindowAction::kBack},
    KeyBinding{keysym::kRight, kAlt, WindowAction::kForward},
    KeyBinding{'f', kControl, WindowAction::kFind},
    KeyBinding{'g', kControl, WindowAction::kFindNext},
    KeyBinding{keysym::kF3, 0, WindowAction::kFindNext},
    KeyBinding{'g', kControl | kShift, WindowAction::kFindPrevious},
    KeyBinding{keysym::kF3, kShift, WindowAction::kFindPrevious},
    KeyBinding{keysym::kEscape, 0, WindowAction::kCloseFind},
    KeyBinding{'p', kControl, WindowAction::kPrint},
    KeyBinding{'q', kControl, WindowAction::kQuit},
    KeyBinding{'w', kControl, WindowAction::kCloseWindow},
};

constexpr unsigned kBackButton = 8;
constexpr unsigned kForwardButton = 9;

constexpr unsigned lower_case(unsigned keyval) {
  return keyval >= 'A' && keyval <= 'Z' ? keyval - 'A' + 'a' : keyval;
}

constexpr bool is_latin_letter(unsigned keyval) {
  const unsigned lower = lower_case(keyval);
  return lower >= 'a' && lower <= 'z';
}

// The letter rows of a US keyboard, each with the keycode of its first key.
struct LetterRow {
  unsigned first_keycode;
  std::string_view letters;
};
constexpr std::array kUsLetterRows = {
    LetterRow{24, "qwertyuiop"},
    LetterRow{38, "asdfghjkl"},
    LetterRow{52, "zxcvbnm"},
};

std::optional<WindowAction> bound_action(unsigned keyval, unsigned modifiers) {
  const unsigned key = lower_case(keyval);
  for (const auto& binding : kKeyMap) {
    if (binding.keyval == key && binding.modifiers == modifiers) {
      return binding.action;
    }
  }
  return std::nullopt;
}

// The Latin letter a Ctrl or Alt combination on a key without one is matched by, or 0.
unsigned latin_letter_of_key(const KeyPress& press) {
  for (const unsigned keyval : press.group_keyvals) {
    if (is_latin_letter(keyval)) {
      return keyval;
    }
  }
  return press.untypeable_us_letter;
}

}  // namespace

std::span<const KeyBinding> window_key_map() {
  return kKeyMap;
}

std::optional<WindowAction> action_for_key(const KeyPress& press) {
  if (auto action = bound_action(press.keyval, press.modifiers)) {
    return action;
  }
  if ((press.modifiers & (kControl | kAlt)) == 0 || is_latin_letter(press.keyval)) {
    return std::nullopt;
  }
  const unsigned letter = latin_letter_of_key(press);
  return letter != 0 ? bound_action(letter, press.modifiers) : std::nullopt;
}

unsigned us_letter_at(unsigned keycode) {
  for (const auto& row : kUsLetterRows) {
    if (keycode >= row.first_keycode && keycode - row.first_keycode < row.letters.size()) {
      return static_cast<unsigned char>(row.letters[keycode - row.first_keycode]);
    }
  }
  return 0;
}

std::optional<WindowAction> action_for_button(unsigned button) {
  switch (button) {
    case kBackButton:
      return WindowAction::kBack;
    case kForwardButton:
      return WindowAction::kForward;
    default:
      return std::nullopt;
  }
}

}  // namespace larkpost::window
