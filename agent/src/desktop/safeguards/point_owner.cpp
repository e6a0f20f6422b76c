#include "desktop/safeguards/point_owner.h"

#include <vector>

#include "desktop/apps/running_app.h"
#include "desktop/safeguards/app_at_point.h"
#include "desktop/safeguards/guard.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/windows/listed_window.h"

namespace ombrix::desktop {
namespace {

constexpr std::int64_t kNormalWindowLayer = 0;

std::optional<AgentError> refusal_for(const AgentContext& context, const RunningApp& app) {
  if (is_password_manager(context, app.bundle_id)) return password_manager_refusal(app.name);
  return std::nullopt;
}

// Without a window list nothing shows where a password manager's windows are: any running
// one refuses.
std::optional<AgentError> refuse_any_running(AgentContext& context) {
  Workspace& workspace = context.platform.workspace;
  for (ApplicationHandle& handle : workspace.running_applications()) {
    if (auto refusal = refusal_for(context, running_app_from(workspace, std::move(handle)))) {
      return refusal;
    }
  }
  return std::nullopt;
}

std::optional<AgentError> refuse_by_window_list(AgentContext& context, Point point) {
  const std::optional<std::vector<ListedWindow>> windows =
      read_listed_windows(context.platform.window_server);
  if (!windows) return refuse_any_running(context);
  for (const ListedWindow& window : *windows) {
    if (!window.bounds.contains(point)) continue;
    const std::optional<RunningApp> owner = window_owner(context.platform.workspace, window.owner);
    if (!owner) continue;
    if (auto refusal = refusal_for(context, *owner)) return refusal;
    // An identified application's normal window covers everything behind it.
    if (window.layer == kNormalWindowLayer) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<AgentError> refuse_point_over_password_manager(AgentContext& context, Point point) {
  if (context.password_managers.empty()) return std::nullopt;
  if (const std::optional<Pid> pid = app_at_point(context.platform.accessibility, point)) {
    if (const std::optional<RunningApp> owner = window_owner(context.platform.workspace, *pid)) {
      return refusal_for(context, *owner);
    }
  }
  return refuse_by_window_list(context, point);
}

}  // namespace ombrix::desktop
