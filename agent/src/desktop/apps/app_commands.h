#pragma once

#include <string_view>
#include <vector>

#include "agent_context.h"
#include "desktop/apps/app_folders.h"
#include "desktop/apps/running_app.h"
#include "protocol/agent_error.h"
#include "protocol/command.h"

namespace ombrix::desktop {

// Running applications with the regular activation policy that have not
// terminated, in the platform's order; read afresh on every call.
std::vector<RunningApp> regular_apps(Workspace& workspace);

// {"apps": [...]}: each regular application with "active", "hidden" and
// "passwordManager". Never fails.
Outcome apps(AgentContext& context);

// Opens an http or https link, or launches an installed application named by
// bundle identifier or by name.
Outcome open(AgentContext& context, const OpenCommand& command);

// Unhides the first matching regular application and brings all its windows
// to the front.
Outcome activate(AgentContext& context, const ActivateCommand& command);

}  // namespace ombrix::desktop
