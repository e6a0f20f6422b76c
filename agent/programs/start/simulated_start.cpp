#include "programs/start/simulated_start.h"

#include <cstdio>
#include <string>
#include <utility>

#include "adapters/simulated_mac/simulated_platform.h"
#include "dispatch.h"
#include "ports/window_server.h"

namespace ombrix {
namespace {

class AgentOnSimulatedMac final : public StartedAgent {
 public:
  AgentOnSimulatedMac(std::unique_ptr<sim::SimulatedPlatform> simulated, AgentContext context)
      : simulated_(std::move(simulated)), context_(std::move(context)) {}

  AgentContext& context() override { return context_; }
  Outcome serve(Command command) override {
    simulated_->mac().begin_request();
    return dispatch(context_, std::move(command));
  }
  int finish() override { return simulated_->mac().log().failed() ? 1 : 0; }

 private:
  // The context's platform refers into it.
  std::unique_ptr<sim::SimulatedPlatform> simulated_;
  AgentContext context_;
};

}  // namespace

std::unique_ptr<StartedAgent> start_on_simulated_mac(std::string_view program) {
  const std::string name(program);
  std::string error;
  std::unique_ptr<sim::SimulatedPlatform> simulated =
      sim::SimulatedPlatform::from_environment(&error);
  if (!simulated) {
    std::fprintf(stderr, "%s: simulated Mac: %s\n", name.c_str(), error.c_str());
    return nullptr;
  }
  desktop::Platform platform = simulated->platform();
  desktop::EventSourceHandle event_source =
      platform.window_server.create_event_source(desktop::kEventSourceStateHidSystem);
  if (!event_source) {
    std::fprintf(stderr, "%s: CGEventSourceCreate gave no event source\n", name.c_str());
    return nullptr;
  }
  return std::make_unique<AgentOnSimulatedMac>(
      std::move(simulated), AgentContext{platform, std::move(event_source), {}, {}});
}

}  // namespace ombrix
