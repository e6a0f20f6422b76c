#pragma once

// How long the person has left keyboard and pointer alone, on X11. The X server keeps an idle
// time for each input device (the SYNC extension's DEVICEIDLETIME counters); the person's
// devices are all but the XTEST ones, through which the agent and other programs post.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "adapters/linux_desktop/x_connection.h"

namespace ombrix::linux_desktop {

class XDeviceIdle {
 public:
  explicit XDeviceIdle(XConnection& x);

  // Seconds since the newest input of any device but XTEST's (for a device not used yet: since
  // it was enabled); nothing without XInput 2 or the counters, or with no such device.
  std::optional<double> seconds_since_input();

 private:
  bool is_xtest(int device, const char* name);

  XConnection& x_;
  bool available_ = false;
  // Device id and name: whether it is an XTEST device (ids are given again to new devices).
  std::map<std::pair<int, std::string>, bool> xtest_;
};

}  // namespace ombrix::linux_desktop
