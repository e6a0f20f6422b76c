#pragma once

// The running-application record every application-aware part shares: name
// and bundle identifier as UTF-8 (empty when the platform gives none), process
// identifier, hidden flag, and the owned platform handle so that later calls
// reach the same application object.

#include <optional>

#include "json/value.h"
#include "ports/handle.h"
#include "ports/platform_types.h"
#include "ports/workspace.h"

namespace ombrix::desktop {

struct RunningApp {
  std::string name;
  std::string bundle_id;
  Pid pid = 0;
  bool hidden = false;
  ApplicationHandle handle;
};

RunningApp running_app_from(Workspace& workspace, ApplicationHandle app);
// The running application with that process identifier, if any.
std::optional<RunningApp> running_app_for_pid(Workspace& workspace, Pid pid);
// The application that owns windows of process `pid`: the running one, else one the
// workspace still lists after it terminated, whose windows can stay on screen a while
// (NSRunningApplication no longer answers for its process identifier then).
std::optional<RunningApp> window_owner(Workspace& workspace, Pid pid);
// The second half of window_owner: the application of `pid` among those the workspace lists.
std::optional<RunningApp> listed_app_with_pid(Workspace& workspace, Pid pid);
// The frontmost application, if any.
std::optional<RunningApp> frontmost_app(Workspace& workspace);

// {"bundleId", "name", "pid"}.
json::Value app_json(const RunningApp& app);

}  // namespace ombrix::desktop
