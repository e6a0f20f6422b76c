#pragma once

#include <memory>
#include <string_view>

#include "adapters/linux_desktop/linux_platform.h"
#include "agent_context.h"

namespace ombrix::linux_desktop {

// The agent's context served by the Linux desktop, and the desktop behind it.
struct AgentOnLinuxDesktop {
  std::unique_ptr<LinuxPlatform> desktop;
  AgentContext context;
};

// Connects to the X server and the accessibility bus and creates the context
// with its one event source. Nothing, after a one-line diagnostic on standard
// error beginning with `program`, when the desktop cannot be reached.
std::unique_ptr<AgentOnLinuxDesktop> start_on_linux_desktop(std::string_view program);

}  // namespace ombrix::linux_desktop
