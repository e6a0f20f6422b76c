#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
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

// The first regular application with the bundle identifier (exact) or the name (any case);
// bad_request without either, password_manager for one in the set, not_found when none runs.
Result<RunningApp> running_app_named(AgentContext& context, const std::optional<std::string>& name,
                                     const std::optional<std::string>& bundle_id);

// Unhides the first matching regular application and brings all its windows
// to the front.
Outcome activate(AgentContext& context, const ActivateCommand& command);

}  // namespace ombrix::desktop
