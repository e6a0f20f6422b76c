#include "adapters/linux_desktop/x_input.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "adapters/linux_desktop/key_symbols.h"

namespace ombrix::linux_desktop {
namespace {

// Where `keysym` sits on `code`: 0 unshifted, 1 shifted, -1 not reachable with Shift alone.
int level_of(Display* display, KeyCode code, KeySym keysym) {
  for (int level = 0; level < 2; ++level) {
    if (XkbKeycodeToKeysym(display, code, 0, level) == keysym) return level;
  }
  return -1;
}

// The state mask a held key adds: its modifier's bit, or 0 for other keys.
unsigned int modifier_mask(Display* display, KeyCode code) {
  XModifierKeymap* modifiers = XGetModifierMapping(display);
  if (!modifiers) return 0;
  unsigned int mask = 0;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < modifiers->max_keypermod; ++i) {
      if (modifiers->modifiermap[modifier * modifiers->max_keypermod + i] == code) {
        mask = 1U << modifier;
      }
    }
  }
  XFreeModifiermap(modifiers);
  return mask;
}

// The state mask of a held button; the horizontal wheel's buttons have none.
unsigned int button_mask(unsigned int number) {
  return number >= 1 && number <= 5 ? static_cast<unsigned int>(Button1Mask) << (number - 1) : 0U;
}

// The members every pointer and key event shares, at `to`'s point.
template <typename Event>
void address(Event& event, Display* display, Window root, const InputDestination& to,
             unsigned int state) {
  Window child = None;
  XTranslateCoordinates(display, root, to.window, to.x, to.y, &event.x, &event.y, &child);
  event.display = display;
  event.window = to.window;
  event.root = root;
  event.time = CurrentTime;
  event.x_root = to.x;
  event.y_root = to.y;
  event.state = state;
  event.same_screen = True;
}

}  // namespace

XInput::XInput(XConnection& x) : x_(x) {}

void XInput::move(const InputDestination& to) {
  if (to.window == None) {
    XTestFakeMotionEvent(x_.display(), -1, to.x, to.y, CurrentTime);
    XFlush(x_.display());
  } else {
    send(to, MotionNotify, 0);
  }
}

void XInput::button(unsigned int number, bool down, const InputDestination& to) {
  if (to.window == None) {
    XTestFakeButtonEvent(x_.display(), number, down ? True : False, CurrentTime);
    XFlush(x_.display());
  } else {
    send(to, down ? ButtonPress : ButtonRelease, number);
  }
}

bool XInput::key(KeySym keysym, bool down, const InputDestination& to) {
  Display* display = x_.display();
  const KeyCode code = XKeysymToKeycode(display, keysym);
  if (code == 0) return false;
  const int level = level_of(display, code, keysym);
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  auto press = [&](KeyCode pressed, bool pressed_down) {
    if (to.window == None) {
      XTestFakeKeyEvent(display, pressed, pressed_down ? True : False, CurrentTime);
    } else {
      send(to, pressed_down ? KeyPress : KeyRelease, pressed);
    }
  };
  if (level == 1 && down) press(shift, true);
  press(code, down);
  if (level == 1 && !down) press(shift, false);
  XFlush(display);
  return true;
}

// An event's state is what was held before it; the press or release then changes it.
void XInput::send(const InputDestination& to, int type, unsigned int detail) {
  Display* display = x_.display();
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.type = type;
  long mask = 0;
  unsigned int changes = 0;
  if (type == ButtonPress || type == ButtonRelease) {
    address(event.xbutton, display, x_.root(), to, sent_state_);
    event.xbutton.button = detail;
    mask = type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
    changes = button_mask(detail);
  } else if (type == MotionNotify) {
    address(event.xmotion, display, x_.root(), to, sent_state_);
    event.xmotion.is_hint = NotifyNormal;
    mask =
        PointerMotionMask | (sent_state_ & Button1Mask ? Button1MotionMask | ButtonMotionMask : 0);
  } else {
    address(event.xkey, display, x_.root(), to, sent_state_);
    event.xkey.keycode = detail;
    mask = type == KeyPress ? KeyPressMask : KeyReleaseMask;
    changes = modifier_mask(display, static_cast<KeyCode>(detail));
  }
  XSendEvent(display, to.window, True, mask, &event);
  XFlush(display);
  if (type == ButtonPress || type == KeyPress) {
    sent_state_ |= changes;
  } else {
    sent_state_ &= ~changes;
  }
}

void XInput::list_spare_key_codes() {
  spares_.clear();
  Display* display = x_.display();
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_code = 0;
  KeySym* map =
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_code);
  if (!map) return;
  // Codes without any keysym, highest first: the least likely to be pressed for real.
  for (int code = last; code >= first; --code) {
    const KeySym* symbols = map + (code - first) * per_code;
    if (std::all_of(symbols, symbols + per_code, [](KeySym s) { return s == NoSymbol; })) {
      spares_.push_back(static_cast<KeyCode>(code));
    }
  }
  XFree(map);
}

KeyCode XInput::reachable(KeySym keysym) {
  const KeyCode code = XKeysymToKeycode(x_.display(), keysym);
  // A spare code types only what this object mapped onto it (remapped_ knows); the client's
  // copy of the keymap may still show an earlier mapping of it.
  if (code == 0 || std::find(spares_.begin(), spares_.end(), code) != spares_.end()) return 0;
  return level_of(x_.display(), code, keysym) >= 0 ? code : 0;
}

void XInput::press_code(KeyCode code, const InputDestination& to) {
  for (const bool down : {true, false}) {
    if (to.window == None) {
      XTestFakeKeyEvent(x_.display(), code, down ? True : False, CurrentTime);
    } else {
      send(to, down ? KeyPress : KeyRelease, code);
    }
  }
  XFlush(x_.display());
}

void XInput::map_spare(KeyCode code, KeySym keysym) {
  KeySym both_levels[2] = {keysym, keysym};
  XChangeKeyboardMapping(x_.display(), code, 2, both_levels, 1);
  // The agent's own copy of the keymap follows at once, as other clients' do on the
  // MappingNotify the server sends them.
  XMappingEvent changed{};
  changed.type = MappingNotify;
  changed.display = x_.display();
  changed.request = MappingKeyboard;
  changed.first_keycode = code;
  changed.count = 1;
  XRefreshKeyboardMapping(&changed);
}

void XInput::restore_spares() {
  if (remapped_.empty()) return;
  for (const auto& [code, keysym] : remapped_) map_spare(code, NoSymbol);
  remapped_.clear();
  XSync(x_.display(), False);
}

XInput::~XInput() {
  restore_spares();
}

std::size_t XInput::type_text(std::u32string_view text, const InputDestination& to) {
  Display* display = x_.display();
  list_spare_key_codes();
  const std::vector<KeyCode>& spares = spares_;
  std::size_t typed = 0;
  bool pressed_spares = false;
  while (!text.empty()) {
    // The longest run whose missing characters fit onto the spare codes at once.
    std::vector<KeySym> needed;
    std::size_t run = 0;
    for (; run < text.size(); ++run) {
      const KeySym keysym = keysym_for_character(text[run]);
      if (reachable(keysym) || std::find(needed.begin(), needed.end(), keysym) != needed.end()) {
        continue;
      }
      if (needed.size() == spares.size()) break;
      needed.push_back(keysym);
    }
    if (run == 0) break;  // no spare code at all: the rest cannot be typed
    // Clients read a key press with the keymap of the moment they read it: a spare code
    // pressed in the run before is remapped only once they have surely read that press.
    if (!needed.empty() && pressed_spares) std::this_thread::sleep_for(kRemapPause);
    std::map<KeySym, KeyCode> code_of;
    for (std::size_t i = 0; i < needed.size(); ++i) {
      map_spare(spares[i], needed[i]);
      remapped_[spares[i]] = needed[i];
      code_of[needed[i]] = spares[i];
    }
    if (!needed.empty()) {
      // Applied by the server before the first press, and picked up by the clients.
      XSync(display, False);
      std::this_thread::sleep_for(kRemapPause);
    }
    for (char32_t character : text.substr(0, run)) {
      const KeySym keysym = keysym_for_character(character);
      if (const auto spare = code_of.find(keysym); spare != code_of.end()) {
        press_code(spare->second, to);
        pressed_spares = true;
      } else {
        key(keysym, true, to);
        key(keysym, false, to);
      }
      ++typed;
    }
    text.remove_prefix(run);
  }
  // Every remap is undone before the text counts as typed, once the clients have read the
  // presses, so that no spare code stays taken after the agent (or for the next one).
  if (pressed_spares) std::this_thread::sleep_for(kRemapPause);
  restore_spares();
  return typed;
}

}  // namespace ombrix::linux_desktop
