#include "adapters/linux_desktop/x_hardware_input.h"

#include <X11/Xatom.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace ombrix::linux_desktop {
namespace {

using std::chrono::steady_clock;

// The server answers a read within microseconds; a server this late is stuck or has a backlog
// of hours of input to hand over, and the read says it cannot tell rather than wait.
constexpr std::chrono::milliseconds kReadDeadline{250};

// X server times are milliseconds on a 32-bit clock that wraps about every 49.7 days.
std::uint32_t milliseconds_between(unsigned long earlier, unsigned long later) {
  return static_cast<std::uint32_t>(later - earlier);
}

bool later_than(unsigned long time, unsigned long other) {
  return static_cast<std::int32_t>(milliseconds_between(other, time)) > 0;
}

// Servers that do not mark their XTEST devices with the "XTEST Device" property still name them
// after their master.
bool is_xtest_device_name(std::string_view name) {
  return name.ends_with(" XTEST pointer") || name.ends_with(" XTEST keyboard");
}

}  // namespace

std::unique_ptr<XHardwareInput> XHardwareInput::open() {
  std::unique_ptr<XConnection> x = XConnection::open();
  if (!x) return nullptr;
  int opcode = 0;
  int first_event = 0;
  int first_error = 0;
  if (!XQueryExtension(x->display(), "XInputExtension", &opcode, &first_event, &first_error)) {
    return nullptr;
  }
  int major = 2;
  int minor = 2;
  if (XIQueryVersion(x->display(), &major, &minor) != Success || major < 2) return nullptr;
  return std::unique_ptr<XHardwareInput>(new XHardwareInput(std::move(x), opcode));
}

XHardwareInput::XHardwareInput(std::unique_ptr<XConnection> x, int opcode)
    : x_(std::move(x)),
      opcode_(opcode),
      clock_window_(XCreateSimpleWindow(x_->display(), x_->root(), -1, -1, 1, 1, 0, 0, 0)),
      clock_property_(x_->atom("_OMBRIX_SERVER_TIME")) {
  Display* display = x_->display();
  XSelectInput(display, clock_window_, PropertyChangeMask);
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_HierarchyChanged);
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllDevices, static_cast<int>(sizeof bits), bits};
  XISelectEvents(display, x_->root(), &mask, 1);
  // Listed after selecting, so that a device plugged in meanwhile is announced.
  list_devices();
}

XHardwareInput::~XHardwareInput() {
  XDestroyWindow(x_->display(), clock_window_);
}

void XHardwareInput::list_devices() {
  Display* display = x_->display();
  xtest_devices_.clear();
  // The server marks its XTEST devices with this property (nothing to look for when no
  // client, the server included, ever named it).
  const Atom marker = XInternAtom(display, "XTEST Device", True);
  int count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
  for (int i = 0; i < count; ++i) {
    bool xtest = is_xtest_device_name(devices[i].name);
    if (marker != None && !xtest) {
      int listed = 0;
      Atom* properties = XIListProperties(display, devices[i].deviceid, &listed);
      xtest = std::find(properties, properties + listed, marker) != properties + listed;
      if (properties) XFree(properties);
    }
    xtest_devices_[devices[i].deviceid] = xtest;
  }
  if (devices) XIFreeDeviceInfo(devices);
}

void XHardwareInput::take(XEvent& event) {
  Display* display = x_->display();
  if (event.type == PropertyNotify && event.xproperty.window == clock_window_) {
    --clock_reads_pending_;
    if (!newest_input_) return;
    // A read answered late places the input later than it was; the earliest placing is right.
    const steady_clock::time_point at =
        steady_clock::now() -
        std::chrono::milliseconds(milliseconds_between(*newest_input_, event.xproperty.time));
    newest_input_at_ = newest_input_at_ ? std::min(*newest_input_at_, at) : at;
    return;
  }
  if (event.type != GenericEvent || event.xcookie.extension != opcode_) return;
  if (!XGetEventData(display, &event.xcookie)) return;
  const int type = event.xcookie.evtype;
  if (type == XI_RawKeyPress || type == XI_RawButtonPress || type == XI_RawMotion) {
    const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
    // A device not listed (yet) counts as the person's: better to give way once too often.
    const auto device = xtest_devices_.find(raw->sourceid);
    const bool xtest = device != xtest_devices_.end() && device->second;
    if (!xtest && (!newest_input_ || later_than(raw->time, *newest_input_))) {
      newest_input_ = raw->time;
      newest_input_at_.reset();
    }
  }
  XFreeEventData(display, &event.xcookie);
  if (type == XI_HierarchyChanged) list_devices();
}

std::optional<double> XHardwareInput::seconds_since_last_input() {
  Display* display = x_->display();
  // An empty append still changes the property: its notice carries the server's time and comes
  // after every input event the server handled before it.
  const long nothing = 0;
  XChangeProperty(display, clock_window_, clock_property_, XA_INTEGER, 32, PropModeAppend,
                  reinterpret_cast<const unsigned char*>(&nothing), 0);
  XFlush(display);
  ++clock_reads_pending_;
  const steady_clock::time_point deadline = steady_clock::now() + kReadDeadline;
  while (clock_reads_pending_ > 0) {
    if (steady_clock::now() >= deadline) return std::nullopt;
    if (XEventsQueued(display, QueuedAlready) > 0 || XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      take(event);
      continue;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now()).count();
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(std::max<long>(left, 0)));
  }
  if (!newest_input_at_) return std::nullopt;
  return std::chrono::duration<double>(steady_clock::now() - *newest_input_at_).count();
}

}  // namespace ombrix::linux_desktop
