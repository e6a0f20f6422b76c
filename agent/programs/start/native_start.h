#pragma once

// The start on a Mac: the native adapters behind the four ports, served beside the main run
// loop.

#include <functional>
#include <memory>
#include <string_view>

#include "programs/start/started_agent.h"

namespace ombrix::mac {

// The native adapters. Nothing, after a one-line diagnostic on standard error beginning with
// `program`, when the start fails.
std::unique_ptr<StartedAgent> start_native_mac(std::string_view program);

// The simulated Mac when OMBRIX_SIM_SCENE names a scene, the native adapters otherwise.
std::unique_ptr<StartedAgent> start_on_mac(std::string_view program);

// Runs `serve` on a second thread while the calling (main) thread turns the main
// run loop, and returns once `serve` has. NSWorkspace and NSRunningApplication
// refresh frontmostApplication, runningApplications, hidden and terminated only
// as that loop turns.
void serve_beside_main_run_loop(const std::function<void()>& serve);

}  // namespace ombrix::mac
