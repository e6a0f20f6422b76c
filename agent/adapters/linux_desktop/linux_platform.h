#pragma once

// The Linux desktop behind the four ports: one X connection (DISPLAY) and the
// accessibility bus (AT_SPI_BUS_ADDRESS, else asked of the session bus), set
// up together and kept alive for the agent's life.

#include <memory>
#include <string>

#include "adapters/linux_desktop/atspi_accessibility.h"
#include "adapters/linux_desktop/linux_screen_capture.h"
#include "adapters/linux_desktop/linux_window_server.h"
#include "adapters/linux_desktop/linux_workspace.h"
#include "adapters/linux_desktop/x_connection.h"
#include "ports/platform.h"

namespace ombrix::linux_desktop {

class LinuxPlatform {
 public:
  // Nothing, with a one-line reason, when the X server or the accessibility
  // bus cannot be reached.
  static std::unique_ptr<LinuxPlatform> connect(std::string* error);

  desktop::Platform platform() {
    return {*accessibility_, *window_server_, *workspace_, *capture_};
  }

 private:
  LinuxPlatform() = default;

  std::unique_ptr<XConnection> x_;
  std::unique_ptr<LinuxWorkspace> workspace_;
  std::unique_ptr<LinuxWindowServer> window_server_;
  std::unique_ptr<LinuxScreenCapture> capture_;
  std::unique_ptr<AtspiAccessibility> accessibility_;
};

}  // namespace ombrix::linux_desktop
