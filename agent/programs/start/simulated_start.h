#pragma once

#include <memory>
#include <string_view>

#include "programs/start/started_agent.h"

namespace ombrix {

// Sets up the simulated Mac from the environment (OMBRIX_SIM_SCENE, OMBRIX_SIM_EVENTS) and
// creates the context with its one event source. Each request first applies the scene's
// changes due before it; finishing fails when the event log could not be written. Nothing,
// after a one-line diagnostic on standard error beginning with `program`, when the start fails.
std::unique_ptr<StartedAgent> start_on_simulated_mac(std::string_view program);

}  // namespace ombrix
