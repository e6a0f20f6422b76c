#pragma once

// Bringing an application to the front from the agent, which is never the active
// application: what `activate` does, and what raising a window needs first.

#include "desktop/apps/running_app.h"
#include "ports/platform.h"

namespace ombrix::desktop {

// Whether `pid` is the frontmost application now.
bool is_frontmost(Workspace& workspace, Pid pid);

// Activates the application, and where that is refused sets its AXFrontmost; true once it is
// frontmost, within half a second.
bool bring_to_front(Platform& platform, const RunningApp& app);

}  // namespace ombrix::desktop
