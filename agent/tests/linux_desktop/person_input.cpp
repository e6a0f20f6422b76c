#include "person_input.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

namespace ombrix::test {
namespace {

bool marked_xtest(Display* display, int device) {
  const Atom marker = XInternAtom(display, "XTEST Device", True);
  if (marker == None) return false;
  int count = 0;
  Atom* properties = XIListProperties(display, device, &count);
  const bool marked = std::find(properties, properties + count, marker) != properties + count;
  if (properties) XFree(properties);
  return marked;
}

}  // namespace

PersonInput::PersonInput() : display_(XOpenDisplay(nullptr)) {
  if (!display_) return;
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
  for (int i = 0; i < count; ++i) {
    const XIDeviceInfo& device = devices[i];
    if (marked_xtest(display_, device.deviceid)) continue;
    if (device.use == XISlaveKeyboard && !keyboard_) {
      keyboard_ = XOpenDevice(display_, static_cast<XID>(device.deviceid));
    } else if (device.use == XISlavePointer && !pointer_) {
      pointer_ = XOpenDevice(display_, static_cast<XID>(device.deviceid));
    }
  }
  if (devices) XIFreeDeviceInfo(devices);
}

PersonInput::~PersonInput() {
  if (!display_) return;
  if (keyboard_) XCloseDevice(display_, keyboard_);
  if (pointer_) XCloseDevice(display_, pointer_);
  XCloseDisplay(display_);
}

void PersonInput::tap_shift() {
  const unsigned int code = XKeysymToKeycode(display_, XK_Shift_L);
  XTestFakeDeviceKeyEvent(display_, keyboard_, code, True, nullptr, 0, CurrentTime);
  XTestFakeDeviceKeyEvent(display_, keyboard_, code, False, nullptr, 0, CurrentTime);
  XSync(display_, False);
}

void PersonInput::click_middle() {
  XTestFakeDeviceButtonEvent(display_, pointer_, 2, True, nullptr, 0, CurrentTime);
  XTestFakeDeviceButtonEvent(display_, pointer_, 2, False, nullptr, 0, CurrentTime);
  XSync(display_, False);
}

void PersonInput::nudge_pointer() {
  int by[2] = {1, 0};
  XTestFakeDeviceMotionEvent(display_, pointer_, True, 0, by, 2, CurrentTime);
  XSync(display_, False);
}

NudgeAtFirstKey::NudgeAtFirstKey() : display_(XOpenDisplay(nullptr)) {
  int first_event = 0;
  int first_error = 0;
  if (!display_ ||
      !XQueryExtension(display_, "XInputExtension", &opcode_, &first_event, &first_error)) {
    return;
  }
  int major = 2;
  int minor = 2;
  XIQueryVersion(display_, &major, &minor);
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  XSync(display_, False);
  thread_ = std::thread([this] { watch(); });
}

NudgeAtFirstKey::~NudgeAtFirstKey() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (display_) XCloseDisplay(display_);
}

void NudgeAtFirstKey::watch() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!stop_ && std::chrono::steady_clock::now() < deadline) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == GenericEvent && event.xcookie.extension == opcode_ &&
          event.xcookie.evtype == XI_RawKeyPress) {
        if (!person_.ready()) return;
        person_.nudge_pointer();
        nudged_ = true;
        return;
      }
    }
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    poll(&connection, 1, 50);
  }
}

}  // namespace ombrix::test
