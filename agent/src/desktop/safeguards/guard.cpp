#include "desktop/safeguards/guard.h"

#include <string>

#include "desktop/apps/running_app.h"
#include "desktop/safeguards/accessibility_access.h"
#include "desktop/safeguards/give_way.h"
#include "desktop/safeguards/password_managers.h"
#include "desktop/safeguards/point_owner.h"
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

std::optional<AgentError> refuse_password_manager_process(AgentContext& context, Pid pid) {
  return refuse_password_manager(context, window_owner(context.platform.workspace, pid));
}

bool withholds_elements_of(AgentContext& context, Pid pid) {
  return !context.password_managers.empty() &&
         refuse_password_manager_process(context, pid).has_value();
}

std::optional<AgentError> guard_element(AgentContext& context, const ElementHandle& element) {
  const ElementPid owner = context.platform.accessibility.get_pid(element);
  if (owner.error != kAxSuccess) {
    return AgentError{ErrorCode::kFailed, "The app of that element cannot be told (" +
                                              std::to_string(owner.error) + ")"};
  }
  return refuse_password_manager_process(context, owner.pid);
}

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
  if (auto refusal = refuse_while_person_acts(context)) return refusal;
  const std::optional<RunningApp> target =
      pid ? running_app_for_pid(platform.workspace, *pid) : frontmost_app(platform.workspace);
  if (auto refusal = refuse_password_manager(context, target)) return refusal;
  if (point) return refuse_point_over_password_manager(context, *point);
  return std::nullopt;
}

}  // namespace ombrix::desktop
