#pragma once

// The one start-up of the programs that serve the agent (ombrix-computer, ombrix-mcp).
// OMBRIX_BACKEND chooses what stands behind the ports: "simulated-mac" (the default off a
// Mac), "linux-desktop" (where its adapter is built) or, on a Mac, "native-mac" (the default
// there, unless OMBRIX_SIM_SCENE names a scene).

#include <functional>
#include <string_view>

#include "programs/start/started_agent.h"

namespace ombrix {

// Starts the agent on the chosen backend and runs `serve` with it; on a Mac on a second
// thread while the main thread turns the main run loop (native_start.h says why). The exit
// status: the agent's once `serve` has returned, or 1 after a one-line diagnostic on standard
// error beginning with `program` when the backend is unknown or cannot be started.
int run_agent(std::string_view program, const std::function<void(StartedAgent&)>& serve);

}  // namespace ombrix
