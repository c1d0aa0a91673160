#pragma once

#include <optional>
#include <span>

namespace larkpost::window {

// What a window does for one of its own keys or mouse buttons.
enum class WindowAction {
  kReload,
  kReloadBypassingCache,
  kBack,
  kForward,
  kFind,
  kFindNext,
  kFindPrevious,
  kCloseFind,
  kPrint,
  kQuit,
  kCloseWindow,
};

// The modifier bits of an accelerator. Lock keys (Caps Lock, Num Lock) are not among them: they
// never change which accelerator a key press is.
namespace modifier {
inline constexpr unsigned kShift = 1u << 0;
inline constexpr unsigned kControl = 1u << 1;
inline constexpr unsigned kAlt = 1u << 2;
inline constexpr unsigned kSuper = 1u << 3;
}  // namespace modifier

// Key values are X keysyms, which are also GDK's key values.
namespace keysym {
inline constexpr unsigned kEscape = 0xff1b;
inline constexpr unsigned kLeft = 0xff51;
inline constexpr unsigned kRight = 0xff53;
inline constexpr unsigned kF3 = 0xffc0;
inline constexpr unsigned kF5 = 0xffc2;
}  // namespace keysym

struct KeyBinding {
  unsigned keyval;  // lower case for letters
  unsigned modifiers;
  WindowAction action;
};

// Every key the window takes from the page, in one table. Keys that are not in it reach the page
// untouched.
[[nodiscard]] std::span<const KeyBinding> window_key_map();

// The action bound to a key press: `keyval` is the key value the press produced (a letter typed
// with Shift or Caps Lock arrives in upper case) and `modifiers` the `modifier` bits held.
[[nodiscard]] std::optional<WindowAction> action_for_key(unsigned keyval, unsigned modifiers);

// The action bound to a mouse button, numbered as X numbers them (8 is back, 9 forward).
[[nodiscard]] std::optional<WindowAction> action_for_button(unsigned button);

}  // namespace larkpost::window
