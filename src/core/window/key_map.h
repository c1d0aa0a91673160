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

// One key press as the keyboard gave it.
struct KeyPress {
  // The key value the press produced: a letter typed with Shift or Caps Lock arrives in upper
  // case, and under a Cyrillic, Greek or Hebrew layout the key marked R gives no "r".
  unsigned keyval = 0;
  unsigned modifiers = 0;  // the `modifier` bits held
  // The key's unshifted value in each group of the keyboard layout, the first group first.
  std::span<const unsigned> group_keyvals = {};
  // The letter at the key's place on a US keyboard (us_letter_at) when no key of the layout gives
  // that letter in any group, as under a layout of Cyrillic letters alone; otherwise 0.
  unsigned untypeable_us_letter = 0;
};

// The action bound to a key press. A Ctrl or Alt combination whose key value is no Latin letter
// is matched, as GTK's accelerators match it, by the key's value in the first layout group that
// gives a Latin letter there, and failing that by its untypeable US letter: Ctrl+R stays on the
// key marked R whatever layout is active. Keys without Ctrl or Alt, and the letters of a Latin
// layout (Dvorak's among them), are matched by their own value.
[[nodiscard]] std::optional<WindowAction> action_for_key(const KeyPress& press);

// The lower-case letter at `keycode`'s place on a US keyboard, or 0 for a key of no letter.
// Keycodes are X's: evdev's code plus 8, on X11 and Wayland alike.
[[nodiscard]] unsigned us_letter_at(unsigned keycode);

// The action bound to a mouse button, numbered as X numbers them (8 is back, 9 forward).
[[nodiscard]] std::optional<WindowAction> action_for_button(unsigned button);

}  // namespace larkpost::window
