#include "desktop/apps/running_app.h"

#include <utility>

namespace ombrix::desktop {

RunningApp running_app_from(Workspace& workspace, ApplicationHandle app) {
  RunningApp record;
  record.name = workspace.localized_name(app).value_or("");
  record.bundle_id = workspace.bundle_identifier(app).value_or("");
  record.pid = workspace.process_identifier(app);
  record.hidden = workspace.is_hidden(app);
  record.handle = std::move(app);
  return record;
}

std::optional<RunningApp> running_app_for_pid(Workspace& workspace, Pid pid) {
  ApplicationHandle app = workspace.running_application_with_pid(pid);
  if (!app) return std::nullopt;
  return running_app_from(workspace, std::move(app));
}

std::optional<RunningApp> window_owner(Workspace& workspace, Pid pid) {
  if (std::optional<RunningApp> running = running_app_for_pid(workspace, pid)) return running;
  return listed_app_with_pid(workspace, pid);
}

std::optional<RunningApp> listed_app_with_pid(Workspace& workspace, Pid pid) {
  for (ApplicationHandle& app : workspace.running_applications()) {
    if (workspace.process_identifier(app) == pid)
      return running_app_from(workspace, std::move(app));
  }
  return std::nullopt;
}

std::optional<RunningApp> frontmost_app(Workspace& workspace) {
  ApplicationHandle app = workspace.frontmost_application();
  if (!app) return std::nullopt;
  return running_app_from(workspace, std::move(app));
}

json::Value app_json(const RunningApp& app) {
  json::Object object;
  object.set("bundleId", app.bundle_id);
  object.set("name", app.name);
  object.set("pid", app.pid);
  return object;
}

}  // namespace ombrix::desktop
