#include "desktop/safeguards/guard.h"

#include <string>

#include "desktop/apps/running_app.h"
#include "desktop/safeguards/accessibility_access.h"
#include "desktop/safeguards/app_at_point.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/safeguards/screen_lock.h"

namespace ombrix::desktop {
namespace {

std::optional<AgentError> refuse_password_manager(const AgentContext& context,
                                                  const std::optional<RunningApp>& app) {
  if (app && is_password_manager(context, app->bundle_id)) {
    return password_manager_refusal(app->name);
  }
  return std::nullopt;
}

}  // namespace

AgentError password_manager_refusal(std::string_view name) {
  return {ErrorCode::kPasswordManager, std::string(name) + " is a password manager"};
}

std::optional<AgentError> guard_action(AgentContext& context, std::optional<Point> point,
                                       std::optional<Pid> pid) {
  Platform& platform = context.platform;
  if (!accessibility_usable(context)) {
    return AgentError{ErrorCode::kAccessibilityOff, "Accessibility permission is off"};
  }
  if (is_screen_locked(platform.window_server)) {
    return AgentError{ErrorCode::kLocked, "This Mac is locked"};
  }
  const std::optional<RunningApp> target =
      pid ? running_app_for_pid(platform.workspace, *pid) : frontmost_app(platform.workspace);
  if (auto refusal = refuse_password_manager(context, target)) return refusal;
  if (point) {
    if (const std::optional<Pid> owner = app_at_point(platform.accessibility, *point)) {
      return refuse_password_manager(context, running_app_for_pid(platform.workspace, *owner));
    }
  }
  return std::nullopt;
}

}  // namespace ombrix::desktop
