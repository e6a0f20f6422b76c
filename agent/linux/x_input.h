#pragma once

// Input as if from the hardware, through the XTest extension: pointer motion,
// buttons and keys by keysym, and typing any Unicode text. Characters that no
// key of the current keymap produces are typed on spare key codes remapped to
// them. Clients pick a remapping up only some milliseconds later and read a
// key press with the keymap of that moment, so a run of text first maps all
// its missing characters onto distinct spare codes, pauses, and only then
// types the run; a code is never remapped while a press on it may be pending.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "linux/x_connection.h"

namespace ombrix::linux_desktop {

inline constexpr auto kRemapPause = std::chrono::milliseconds(20);

class XInput {
 public:
  explicit XInput(XConnection& x);

  void move(double x, double y);
  // X button numbers: 1 left, 3 right, 4 to 7 the wheel's up, down, left, right.
  void button(unsigned int number, bool down);
  // Presses or releases the key producing `keysym`, with Shift around it when
  // the keysym is on the shifted level; false when no key produces it.
  bool key(KeySym keysym, bool down);
  // Presses and releases whatever types each character, in order.
  void type_text(std::u32string_view text);

 private:
  const std::vector<KeyCode>& spare_key_codes();
  // The key code typing `keysym` without remapping, or 0.
  KeyCode reachable(KeySym keysym);

  XConnection& x_;
  bool spares_listed_ = false;
  std::vector<KeyCode> spares_;
  struct Mapping {
    KeySym keysym = NoSymbol;
    std::uint64_t time = 0;  // counts mappings
  };
  std::uint64_t mapping_time(KeyCode code) const;

  std::map<KeyCode, Mapping> remapped_;
  std::uint64_t mappings_ = 0;
};

}  // namespace ombrix::linux_desktop
