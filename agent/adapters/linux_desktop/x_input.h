#pragma once

// Input as if from the hardware, through the XTest extension: pointer motion,
// buttons and keys by keysym, and typing any Unicode text. The same input can
// instead go to one window alone (XSendEvent): the pointer stays where it is,
// and the events carry the buttons and modifiers held through them, which the
// server tracks only for the hardware's stream. Characters that no
// key of the current keymap produces are typed on spare key codes remapped to
// them. Clients pick a remapping up only some milliseconds later and read a
// key press with the keymap of that moment, so a run of text first maps all
// its missing characters onto distinct spare codes, waits for the server to
// apply that and pauses, and only then types the run, pressing the codes it
// mapped; a code is never remapped while a press on it may be pending, and
// every remap is undone (after such a pause) before type_text returns, so that
// the spare codes are free again for the next text, program or agent.

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "adapters/linux_desktop/x_connection.h"

namespace ombrix::linux_desktop {

inline constexpr auto kRemapPause = std::chrono::milliseconds(20);

// Where input goes: the hardware's stream when `window` is None, else only
// that window, with pointer events at `x`, `y` in root coordinates.
struct InputDestination {
  Window window = None;
  int x = 0;
  int y = 0;
};

class XInput {
 public:
  explicit XInput(XConnection& x);
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  // Moves the pointer there; to a window, a motion event at the destination's point.
  void move(const InputDestination& to);
  // X button numbers: 1 left, 3 right, 4 to 7 the wheel's up, down, left, right.
  void button(unsigned int number, bool down, const InputDestination& to = {});
  // Presses or releases the key producing `keysym`, with Shift around it when
  // the keysym is on the shifted level; false when no key produces it.
  bool key(KeySym keysym, bool down, const InputDestination& to = {});
  // Presses and releases whatever types each character, in order; gives how many were
  // typed, from the start (all of them, unless the keymap has no spare code for a missing one).
  std::size_t type_text(std::u32string_view text, const InputDestination& to = {});

 private:
  // One key or button event sent to `to.window`, with the state held for it.
  void send(const InputDestination& to, int type, unsigned int detail);

  // Lists the codes without any keysym afresh: other programs map and free codes too.
  void list_spare_key_codes();
  // The key code typing `keysym` in the keymap as it is, never a spare code, or 0.
  KeyCode reachable(KeySym keysym);
  // Presses and releases `code`.
  void press_code(KeyCode code, const InputDestination& to);
  // Makes spare `code` type `keysym` (NoSymbol: nothing) on both levels.
  void map_spare(KeyCode code, KeySym keysym);
  // Gives every remapped spare code back its empty mapping.
  void restore_spares();

  XConnection& x_;
  std::vector<KeyCode> spares_;
  // The spare codes mapped now, and to what.
  std::map<KeyCode, KeySym> remapped_;
  // Buttons and modifiers held in the events sent to windows (X state masks).
  unsigned int sent_state_ = 0;
};

}  // namespace ombrix::linux_desktop
