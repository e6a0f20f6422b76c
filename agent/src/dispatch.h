#pragma once

#include "agent_context.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix {

// Runs the handler of `command`. The request loop has already applied its own rules (empty
// text, click count, configure's result).
Outcome dispatch(AgentContext& context, Command command);

}  // namespace ombrix
