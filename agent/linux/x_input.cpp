#include "linux/x_input.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <thread>

#include "linux/key_symbols.h"

namespace ombrix::linux_desktop {
namespace {

// Where `keysym` sits on `code`: 0 unshifted, 1 shifted, -1 not reachable with Shift alone.
int level_of(Display* display, KeyCode code, KeySym keysym) {
  for (int level = 0; level < 2; ++level) {
    if (XkbKeycodeToKeysym(display, code, 0, level) == keysym) return level;
  }
  return -1;
}

}  // namespace

XInput::XInput(XConnection& x) : x_(x) {}

void XInput::move(double x, double y) {
  XTestFakeMotionEvent(x_.display(), -1, static_cast<int>(x), static_cast<int>(y), CurrentTime);
  XFlush(x_.display());
}

void XInput::button(unsigned int number, bool down) {
  XTestFakeButtonEvent(x_.display(), number, down ? True : False, CurrentTime);
  XFlush(x_.display());
}

bool XInput::key(KeySym keysym, bool down) {
  Display* display = x_.display();
  const KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) return false;
  const int level = level_of(display, code, keysym);
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  if (level == 1 && down) XTestFakeKeyEvent(display, shift, True, CurrentTime);
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
  if (level == 1 && !down) XTestFakeKeyEvent(display, shift, False, CurrentTime);
  XFlush(display);
  return true;
}

KeyCode XInput::spare_key_code() {
  if (spare_) return spare_;
  Display* display = x_.display();
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_code = 0;
  KeySym* map =
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_code);
  if (!map) return 0;
  // The highest code without any keysym is the one least likely to be pressed for real.
  for (int code = last; code >= first && !spare_; --code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) {
      if (map[(code - first) * per_code + i] != NoSymbol) empty = false;
    }
    if (empty) spare_ = static_cast<KeyCode>(code);
  }
  XFree(map);
  return spare_;
}

void XInput::type_character(char32_t character) {
  const KeySym keysym = keysym_for_character(character);
  Display* display = x_.display();
  const KeyCode existing = XKeysymToKeycode(display, keysym);
  if (existing != 0 && level_of(display, existing, keysym) >= 0) {
    key(keysym, true);
    key(keysym, false);
    return;
  }
  const KeyCode spare = spare_key_code();
  if (spare == 0) return;
  KeySym both_levels[2] = {keysym, keysym};
  XChangeKeyboardMapping(display, spare, 2, both_levels, 1);
  XSync(display, False);
  std::this_thread::sleep_for(kRemapPause);
  XTestFakeKeyEvent(display, spare, True, CurrentTime);
  XTestFakeKeyEvent(display, spare, False, CurrentTime);
  XFlush(display);
}

}  // namespace ombrix::linux_desktop
