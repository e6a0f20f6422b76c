#pragma once

// The person's input on X11: raw key presses, button presses and pointer motion (XInput 2)
// from every device but the XTEST ones, through which the agent and other programs post
// theirs. Listened to on a connection of its own, so that its events never mix with the
// adapter's; they wait in the queue between reads, each read takes what has come.

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "adapters/linux_desktop/x_connection.h"

namespace ombrix::linux_desktop {

class XHardwareInput {
 public:
  // Nothing when DISPLAY names no server with XInput 2.
  static std::unique_ptr<XHardwareInput> open();
  ~XHardwareInput();
  XHardwareInput(const XHardwareInput&) = delete;
  XHardwareInput& operator=(const XHardwareInput&) = delete;

  // Seconds since the newest input from a device other than XTEST's; nothing before the first
  // one since open, or when the server did not answer within a deadline.
  std::optional<double> seconds_since_last_input();

 private:
  XHardwareInput(std::unique_ptr<XConnection> x, int opcode);
  void list_devices();
  void take(XEvent& event);

  std::unique_ptr<XConnection> x_;
  int opcode_;
  // Only this window's property changes: their time is the server's clock.
  Window clock_window_;
  Atom clock_property_;
  // Device id: whether it is an XTEST device.
  std::map<int, bool> xtest_devices_;
  // Server times (milliseconds, wrapping at 2^32) that have not been read back yet.
  int clock_reads_pending_ = 0;
  std::optional<unsigned long> newest_input_;
  // The newest input on this process's clock, placed by the server time read after it.
  std::optional<std::chrono::steady_clock::time_point> newest_input_at_;
};

}  // namespace ombrix::linux_desktop
