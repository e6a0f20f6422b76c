#pragma once

// The platform of the simulated build, set up from the environment: the scene
// from the file named by OMBRIX_SIM_SCENE (else the default scene) and the
// event log appended to the file named by OMBRIX_SIM_EVENTS (else kept in
// memory only). Only this set-up reads those variables.

#include <memory>
#include <optional>
#include <string>

#include "adapters/simulated_mac/capture/simulated_screen_capture.h"
#include "adapters/simulated_mac/simulated_mac.h"
#include "ports/platform.h"

namespace ombrix::sim {

class SimulatedPlatform {
 public:
  // Nothing, with a one-line reason, when the scene or the event log cannot be used.
  static std::unique_ptr<SimulatedPlatform> from_environment(std::string* error);

  explicit SimulatedPlatform(Scene scene);
  desktop::Platform platform() { return {*mac_, *mac_, *mac_, *capture_}; }
  SimulatedMac& mac() { return *mac_; }
  const SimulatedMac& mac() const { return *mac_; }
  SimulatedScreenCapture& capture() { return *capture_; }
  const SimulatedScreenCapture& capture() const { return *capture_; }

 private:
  std::unique_ptr<SimulatedMac> mac_;
  std::unique_ptr<SimulatedScreenCapture> capture_;
};

}  // namespace ombrix::sim
