#pragma once

#include <memory>
#include <string_view>

#include "programs/start/started_agent.h"

namespace ombrix::linux_desktop {

// Connects to the X server and the accessibility bus and creates the context with its one
// event source. Nothing, after a one-line diagnostic on standard error beginning with
// `program`, when the desktop cannot be reached.
std::unique_ptr<StartedAgent> start_on_linux_desktop(std::string_view program);

}  // namespace ombrix::linux_desktop
