#pragma once

#include <memory>
#include <string_view>

#include "adapters/simulated_mac/simulated_platform.h"
#include "agent_context.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix {

// The agent's context served by the simulated Mac, and the simulated Mac behind it.
struct AgentOnSimulatedMac {
  std::unique_ptr<sim::SimulatedPlatform> simulated;
  AgentContext context;
};

// Sets up the simulated Mac from the environment and creates the context with its one event
// source, as every program built on the simulated Mac starts. Nothing, after a one-line
// diagnostic on standard error beginning with `program`, when either fails.
std::unique_ptr<AgentOnSimulatedMac> start_on_simulated_mac(std::string_view program);

// Carries out one request: first the scene's changes that are due before it, then the
// agent's dispatch table.
Outcome serve_on_simulated_mac(AgentOnSimulatedMac& agent, Command command);

}  // namespace ombrix
