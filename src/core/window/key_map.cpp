#include "core/window/key_map.h"

#include <array>

namespace larkpost::window {

namespace {

using modifier::kAlt;
using modifier::kControl;
using modifier::kShift;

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

}  // namespace

std::span<const KeyBinding> window_key_map() {
  return kKeyMap;
}

std::optional<WindowAction> action_for_key(unsigned keyval, unsigned modifiers) {
  const unsigned key = lower_case(keyval);
  for (const auto& binding : kKeyMap) {
    if (binding.keyval == key && binding.modifiers == modifiers) {
      return binding.action;
    }
  }
  return std::nullopt;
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
