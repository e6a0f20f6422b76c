#include "adapters/linux_desktop/x_device_idle.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/sync.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string_view>

namespace ombrix::linux_desktop {
namespace {

// Servers that do not mark their XTEST devices with the "XTEST Device" property still name them
// after their master.
bool is_xtest_device_name(std::string_view name) {
  return name.ends_with(" XTEST pointer") || name.ends_with(" XTEST keyboard");
}

bool is_slave(int use) {
  return use == XISlavePointer || use == XISlaveKeyboard || use == XIFloatingSlave;
}

}  // namespace

XDeviceIdle::XDeviceIdle(XConnection& x) : x_(x) {
  int first_event = 0;
  int first_error = 0;
  int major = 2;
  int minor = 2;
  int opcode = 0;
  available_ =
      XQueryExtension(x_.display(), "XInputExtension", &opcode, &first_event, &first_error) &&
      XIQueryVersion(x_.display(), &major, &minor) == Success && major >= 2 &&
      XSyncQueryExtension(x_.display(), &first_event, &first_error) &&
      XSyncInitialize(x_.display(), &major, &minor);
}

bool XDeviceIdle::is_xtest(int device, const char* name) {
  const auto known = xtest_.find({device, name});
  if (known != xtest_.end()) return known->second;
  bool xtest = is_xtest_device_name(name);
  // The server marks its XTEST devices with this property; nothing to look for while no
  // client, the server included, ever named it.
  const Atom marker = XInternAtom(x_.display(), "XTEST Device", True);
  if (!xtest && marker != None) {
    int count = 0;
    Atom* properties = XIListProperties(x_.display(), device, &count);
    xtest = std::find(properties, properties + count, marker) != properties + count;
    if (properties) XFree(properties);
  }
  xtest_[{device, name}] = xtest;
  return xtest;
}

std::optional<double> XDeviceIdle::seconds_since_input() {
  if (!available_) return std::nullopt;
  Display* display = x_.display();
  std::set<int> persons;
  int device_count = 0;
  XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &device_count);
  for (int i = 0; i < device_count; ++i) {
    if (is_slave(devices[i].use) && !is_xtest(devices[i].deviceid, devices[i].name)) {
      persons.insert(devices[i].deviceid);
    }
  }
  if (devices) XIFreeDeviceInfo(devices);

  std::optional<std::int64_t> least;
  int counter_count = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display, &counter_count);
  for (int i = 0; i < counter_count; ++i) {
    int device = 0;
    char end = 0;
    XSyncValue idle;
    if (std::sscanf(counters[i].name, "DEVICEIDLETIME %d%c", &device, &end) != 1 ||
        !persons.contains(device) || !XSyncQueryCounter(display, counters[i].counter, &idle)) {
      continue;
    }
    const std::int64_t milliseconds = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(XSyncValueHigh32(idle)) << 32) | XSyncValueLow32(idle));
    least = least ? std::min(*least, milliseconds) : milliseconds;
  }
  if (counters) XSyncFreeSystemCounterList(counters);
  if (!least) return std::nullopt;
  return static_cast<double>(*least) / 1000.0;
}

}  // namespace ombrix::linux_desktop
