#pragma once

// The Linux desktop behind the four ports: one X connection (DISPLAY) and the
// accessibility bus (AT_SPI_BUS_ADDRESS, else asked of the session bus), set
// up together and kept alive for the agent's life.

#include <memory>
#include <string>

#include "linux/atspi_accessibility.h"
#include "linux/linux_screen_capture.h"
#include "linux/linux_window_server.h"
#include "linux/linux_workspace.h"
#include "linux/x_connection.h"
#include "macos/platform.h"

namespace ombrix::linux_desktop {

class LinuxPlatform {
 public:
  // Nothing, with a one-line reason, when the X server or the accessibility
  // bus cannot be reached.
  static std::unique_ptr<LinuxPlatform> connect(std::string* error);

  macos::Platform platform() { return {*accessibility_, *window_server_, *workspace_, *capture_}; }

 private:
  LinuxPlatform() = default;

  std::unique_ptr<XConnection> x_;
  std::unique_ptr<LinuxWorkspace> workspace_;
  std::unique_ptr<LinuxWindowServer> window_server_;
  std::unique_ptr<LinuxScreenCapture> capture_;
  std::unique_ptr<AtspiAccessibility> accessibility_;
};

}  // namespace ombrix::linux_desktop
