#include "linux/x_input.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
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

const std::vector<KeyCode>& XInput::spare_key_codes() {
  if (spares_listed_) return spares_;
  spares_listed_ = true;
  Display* display = x_.display();
  int first = 0;
  int last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_code = 0;
  KeySym* map =
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_code);
  if (!map) return spares_;
  // Codes without any keysym, highest first: the least likely to be pressed for real.
  for (int code = last; code >= first; --code) {
    const KeySym* symbols = map + (code - first) * per_code;
    if (std::all_of(symbols, symbols + per_code, [](KeySym s) { return s == NoSymbol; })) {
      spares_.push_back(static_cast<KeyCode>(code));
    }
  }
  XFree(map);
  return spares_;
}

KeyCode XInput::reachable(KeySym keysym) {
  const KeyCode code = XKeysymToKeycode(x_.display(), keysym);
  return code != 0 && level_of(x_.display(), code, keysym) >= 0 ? code : 0;
}

std::uint64_t XInput::mapping_time(KeyCode code) const {
  const auto mapped = remapped_.find(code);
  return mapped == remapped_.end() ? 0 : mapped->second.time;
}

void XInput::type_text(std::u32string_view text) {
  Display* display = x_.display();
  const std::vector<KeyCode>& spares = spare_key_codes();
  while (!text.empty()) {
    // The longest run whose missing characters fit onto spare codes not pressed in it.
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
    if (run == 0) return;  // no spare code at all: the rest cannot be typed
    // Map the needed keysyms onto spares, leaving codes already mapped to one of them.
    std::vector<KeyCode> free_codes;
    for (KeyCode code : spares) {
      const auto mapped = remapped_.find(code);
      if (mapped == remapped_.end() ||
          std::find(needed.begin(), needed.end(), mapped->second.keysym) == needed.end()) {
        free_codes.push_back(code);
      }
    }
    // The least recently mapped codes last, to be taken first: a press on a
    // code mapped long ago is surely read by now.
    std::sort(free_codes.begin(), free_codes.end(),
              [this](KeyCode a, KeyCode b) { return mapping_time(a) > mapping_time(b); });
    bool changed = false;
    for (KeySym keysym : needed) {
      const bool present = std::any_of(remapped_.begin(), remapped_.end(), [&](const auto& entry) {
        return entry.second.keysym == keysym;
      });
      if (present) continue;
      const KeyCode code = free_codes.back();
      free_codes.pop_back();
      KeySym both_levels[2] = {keysym, keysym};
      XChangeKeyboardMapping(display, code, 2, both_levels, 1);
      remapped_[code] = {keysym, ++mappings_};
      changed = true;
    }
    if (changed) {
      XSync(display, False);
      std::this_thread::sleep_for(kRemapPause);
    }
    for (char32_t character : text.substr(0, run)) {
      const KeySym keysym = keysym_for_character(character);
      key(keysym, true);
      key(keysym, false);
    }
    text.remove_prefix(run);
  }
}

}  // namespace ombrix::linux_desktop
