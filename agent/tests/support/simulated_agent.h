#pragma once

// Test support: an agent context served by the simulated Mac, in process.
// Build it from a scene's JSON text; the scene's mac() and capture() stay
// reachable for setting up and for checking counters and the event log.

#include <memory>
#include <string_view>

#include "adapters/simulated_mac/capture/simulated_screen_capture.h"
#include "adapters/simulated_mac/simulated_mac.h"
#include "agent_context.h"

namespace ombrix::test {

class SimulatedAgent {
 public:
  // Fails the calling test (and aborts) when the scene does not load.
  explicit SimulatedAgent(std::string_view scene_json);
  explicit SimulatedAgent(sim::Scene scene);

  AgentContext& context() { return *context_; }
  sim::SimulatedMac& mac() { return *mac_; }
  sim::SimulatedScreenCapture& capture() { return *capture_; }

 private:
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::unique_ptr<sim::SimulatedScreenCapture> capture_;
  std::unique_ptr<AgentContext> context_;
};

}  // namespace ombrix::test
