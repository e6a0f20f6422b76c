#include "simulated_agent.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "adapters/simulated_mac/scene_loader.h"
#include "ports/window_server.h"

namespace ombrix::test {
namespace {

sim::Scene scene_from(std::string_view json) {
  std::string error;
  std::optional<sim::Scene> scene = sim::load_scene_text(json, &error);
  if (!scene) {
    std::cerr << "test scene does not load: " << error << "\n";
    std::abort();
  }
  return std::move(*scene);
}

}  // namespace

SimulatedAgent::SimulatedAgent(std::string_view scene_json)
    : SimulatedAgent(scene_from(scene_json)) {}

SimulatedAgent::SimulatedAgent(sim::Scene scene)
    : mac_(std::make_unique<sim::SimulatedMac>(std::move(scene))),
      capture_(std::make_unique<sim::SimulatedScreenCapture>(*mac_)) {
  mac_->log().keep_records();
  desktop::Platform platform{*mac_, *mac_, *mac_, *capture_};
  context_ = std::make_unique<AgentContext>(AgentContext{
      platform, mac_->create_event_source(desktop::kEventSourceStateHidSystem), {}, {}});
}

}  // namespace ombrix::test
