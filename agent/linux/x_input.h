#pragma once

// Input as if from the hardware, through the XTest extension: pointer motion,
// buttons and keys by keysym, and typing any Unicode character. A character
// that no key of the current keymap produces is typed on a spare key code
// remapped to it; clients pick a remapping up only some milliseconds later,
// so each remap is followed by a pause.

#include <X11/Xlib.h>

#include <chrono>

#include "linux/x_connection.h"

namespace ombrix::linux_desktop {

inline constexpr auto kRemapPause = std::chrono::milliseconds(5);

class XInput {
 public:
  explicit XInput(XConnection& x);

  void move(double x, double y);
  // X button numbers: 1 left, 3 right, 4 to 7 the wheel's up, down, left, right.
  void button(unsigned int number, bool down);
  // Presses or releases the key producing `keysym`, with Shift around it when
  // the keysym is on the shifted level; false when no key produces it.
  bool key(KeySym keysym, bool down);
  // Presses and releases whatever types `character`.
  void type_character(char32_t character);

 private:
  KeyCode spare_key_code();

  XConnection& x_;
  KeyCode spare_ = 0;
};

}  // namespace ombrix::linux_desktop
