#pragma once

#include "agent_context.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

// Each finds a running application as `activate` does, runs the action guard for its process
// and only then asks the platform.

// Asks the application to quit as its own Quit does, and watches for up to 2 seconds:
// {"app", "quit": true} once it has quit; {"app", "quit": false, "asking": boolean} while it
// still runs, "asking" when a sheet or dialog is in front of its window (unsaved documents).
Outcome quit(AgentContext& context, const QuitCommand& command);

// {"hidden": app} and {"unhidden": app}.
Outcome hide(AgentContext& context, const HideCommand& command);
Outcome unhide(AgentContext& context, const UnhideCommand& command);

}  // namespace ombrix::desktop
