#pragma once

// The person at the headless desktop: input from the X server's own keyboard and mouse
// ("Xvfb keyboard", "Xvfb mouse"), devices that are not XTEST's, posted through XTEST's
// requests for a named device.

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <atomic>
#include <memory>
#include <thread>

namespace ombrix::test {

class PersonInput {
 public:
  PersonInput();
  ~PersonInput();
  PersonInput(const PersonInput&) = delete;
  PersonInput& operator=(const PersonInput&) = delete;

  // Whether the server has a keyboard and a pointer besides XTEST's.
  bool ready() const { return keyboard_ && pointer_; }
  // Presses and releases Shift, which types nothing.
  void tap_shift();
  // Presses and releases the middle button where the pointer is.
  void click_middle();
  // Moves the pointer by a pixel.
  void nudge_pointer();

 private:
  Display* display_;
  XDevice* keyboard_ = nullptr;
  XDevice* pointer_ = nullptr;
};

// Nudges the person's pointer as soon as a key goes down anywhere, within 20 s of being
// made: someone reaching for the mouse while the agent types. Listens from construction on.
class NudgeAtFirstKey {
 public:
  NudgeAtFirstKey();
  ~NudgeAtFirstKey();
  NudgeAtFirstKey(const NudgeAtFirstKey&) = delete;
  NudgeAtFirstKey& operator=(const NudgeAtFirstKey&) = delete;

  bool nudged() const { return nudged_; }

 private:
  void watch();

  PersonInput person_;
  Display* display_;
  int opcode_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> nudged_{false};
  std::thread thread_;
};

}  // namespace ombrix::test
